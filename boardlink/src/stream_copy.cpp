/*
 * Moves one non-blocking stream into a file piece by piece. All counters live in the caller's
 * StreamCopy, so the end reason and byte counts are kept on every way out.
 */
#include "stream_copy.h"

#include "socket.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/socket.h>

namespace r57::boardlink {

void copyStream(int dataFd, std::FILE *file, int wakeFd, const StreamTrace &lines,
                StreamCopy &copy) {
    char buffer[kReceiveChunk];
    // The trace shows the size of the previous receive, or 1 before the first. Two 4096-byte
    // pieces therefore trace read:1 readtotal:0, then read:4096 readtotal:4096.
    long long shown = 1;
    for (;;) {
        if (lines.trace != nullptr) {
            (*lines.trace)("port src:%d dst:%d read:%d readtotal:%d\n", lines.sourcePort,
                           lines.peerPort, static_cast<int>(shown),
                           static_cast<int>(std::min<long long>(copy.total, INT_MAX)));
        }
        ssize_t n = 0;
        for (;;) {
            n = ::recv(dataFd, buffer, sizeof buffer, 0);
            // Data, end of stream or a real error leaves the loop. Only EAGAIN waits, with no time
            // limit, so only the peer or the wake descriptor ends that wait.
            if (n >= 0 || !wouldBlock()) {
                break;
            }
            const WaitResult waited = waitFor(dataFd, POLLIN, wakeFd, -1);
            if (waited == WaitResult::Woken) {
                copy.end = StreamEnd::Aborted;
                return;
            }
            if (waited == WaitResult::Failed) {
                copy.end = StreamEnd::ReceiveFailed;
                return;
            }
        }
        if (n < 0) {
            copy.end = StreamEnd::ReceiveFailed;
            return;
        }
        if (n == 0) {
            copy.end = StreamEnd::Closed;
            return;
        }
        // With headerLeft 15 and pieces of 10 and 4096, the first piece drops 10 bytes and writes
        // none; the second drops 5 and writes 4091.
        const long long skip = std::min<long long>(copy.headerLeft, n);
        copy.headerLeft -= skip;
        const size_t keep = static_cast<size_t>(n - skip);
        // Comparing against limit minus keep avoids overflowing a sum. With limit 4096, written
        // 3000 and keep 3000, 3000 > 1096, so the piece is refused before anything is written.
        if (copy.written > copy.limit - static_cast<long long>(keep)) {
            copy.error = EFBIG;
            copy.end = StreamEnd::WriteFailed;
            return;
        }
        if (keep > 0 && std::fwrite(buffer + skip, 1, keep, file) != keep) {
            copy.error = errno;
            copy.end = StreamEnd::WriteFailed;
            return;
        }
        copy.written += static_cast<long long>(keep);
        copy.total += n;
        shown = n;
    }
}

} // namespace r57::boardlink
