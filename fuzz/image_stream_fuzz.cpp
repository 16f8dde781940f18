// The image stream the board pushes after a capture. Input: a flags byte, a
// count of piece lengths and the lengths, then the stream. The pieces go
// through a local socket pair as separate receives (the 15 header bytes
// may be split anywhere), then the board closes early or the reception is
// abandoned. Property: the file gets exactly the delivered bytes after the
// header, the total counts every byte received, and the end is reported as
// it happened.
#include "fuzz_check.h"
#include "stream_copy.h"
#include "tracer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace r57::boardlink;

namespace {

struct Fds {
    int pair[2] = {-1, -1};
    int wake[2] = {-1, -1};
    ~Fds() {
        for (int fd : {pair[0], pair[1], wake[0], wake[1]}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    static const bool quiet = [] { return ::setenv("BOARDLINK_TRACE", "0", 1) == 0; }();
    (void)quiet;
    const std::uint8_t flags = data[0];
    const bool traced = (flags & 1) != 0;
    const bool abandon = (flags & 2) != 0;
    const std::size_t count = std::min<std::size_t>(data[1], size - 2);
    const std::uint8_t *lengths = data + 2;
    const std::uint8_t *stream = lengths + count;
    const std::size_t streamSize = size - 2 - count;

    Fds fds;
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, fds.pair) != 0 ||
        ::pipe2(fds.wake, O_NONBLOCK) != 0) {
        return 0;
    }
    // Pieces as the board's sends arrive; what is left goes in one piece
    // unless a length of zero closed the stream early.
    std::size_t delivered = 0;
    bool closedEarly = false;
    for (std::size_t i = 0; i <= count && delivered < streamSize; ++i) {
        std::size_t piece = streamSize - delivered;
        if (i < count) {
            if (lengths[i] == 0) {
                closedEarly = true;
                break;
            }
            piece = std::min<std::size_t>(piece, lengths[i] * 16u);
        }
        piece = std::min<std::size_t>(piece, kReceiveChunk);
        if (::send(fds.pair[1], stream + delivered, piece, 0) != static_cast<ssize_t>(piece)) {
            break; // the socket buffer is full: deliver what went in
        }
        delivered += piece;
        if (i == count) {
            --i; // keep sending the rest in chunks
        }
    }
    (void)closedEarly;
    if (abandon) {
        const char wake = 1;
        FUZZ_CHECK(::write(fds.wake[1], &wake, 1) == 1);
    } else {
        ::shutdown(fds.pair[1], SHUT_WR);
    }

    char *written = nullptr;
    std::size_t writtenSize = 0;
    std::FILE *file = ::open_memstream(&written, &writtenSize);
    FUZZ_CHECK(file != nullptr);
    const Tracer tracer;
    StreamTrace lines;
    lines.trace = traced ? &tracer : nullptr;
    StreamCopy copy;
    copyStream(fds.pair[0], file, fds.wake[0], lines, copy);
    std::fclose(file);

    FUZZ_CHECK(copy.end == (abandon ? StreamEnd::Aborted : StreamEnd::Closed));
    FUZZ_CHECK(copy.total == static_cast<long long>(delivered));
    const std::size_t header = std::min<std::size_t>(delivered, kStreamHeaderSize);
    FUZZ_CHECK(copy.headerLeft == static_cast<long long>(kStreamHeaderSize - header));
    FUZZ_CHECK(writtenSize == delivered - header);
    FUZZ_CHECK(writtenSize == 0 || std::memcmp(written, stream + header, writtenSize) == 0);
    std::free(written);
    return 0;
}
