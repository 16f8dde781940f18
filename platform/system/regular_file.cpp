#include "regular_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace r57::platform {

std::FILE *openRegularFile(const std::filesystem::path &path) {
    // Non-blocking, so that opening a FIFO returns at once.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return nullptr;
    }
    struct stat status {};
    int error = 0;
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(status.st_mode)) {
        error = EINVAL;
    } else {
        // Reads block again from here on; a failure of either step leaves errno.
        const int flags = ::fcntl(fd, F_GETFL);
        std::FILE *file = nullptr;
        if (flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) {
            file = ::fdopen(fd, "rb");
        }
        if (file != nullptr) {
            return file;
        }
        error = errno;
    }
    ::close(fd);
    errno = error;
    return nullptr;
}

} // namespace r57::platform
