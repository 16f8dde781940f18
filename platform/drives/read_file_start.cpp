/*
 * Reads the start of a file with plain read calls into a caller's buffer, stopping at the buffer's
 * end or the file's end.
 */
#include "read_file_start.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace r57::platform {

std::optional<std::size_t> readFileStart(const std::string &path, std::span<std::uint8_t> bytes) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::size_t total = 0;
    bool failed = false;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
        // A signal before any data arrived is retried rather than counted as a failure.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            failed = true;
            break;
        }
        // End of file: a file shorter than the buffer gives its own length, e.g. 100 bytes into a
        // 512-byte span gives 100.
        if (n == 0) {
            break;
        }
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return failed ? 0 : total;
}

} // namespace r57::platform
