/*
 * Holds one descriptor opened with O_SYNC and guarded by a non-blocking exclusive flock, which
 * writeFromStart fills and close syncs before releasing it. The expected order is open,
 * writeFromStart, close.
 */
#include "write_through_file.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace r57::platform {

WriteThroughFile::~WriteThroughFile() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool WriteThroughFile::open(const std::string &path) {
    // A second open while one is held is refused, and the held file stays open.
    if (m_fd >= 0) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_SYNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return false;
    }
    // LOCK_NB makes a locked file fail at once instead of waiting for the other holder.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool WriteThroughFile::writeFromStart(std::span<const std::uint8_t> bytes) {
    if (m_fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        // The offset comes from the count written so far, so a short write carries on at the right
        // place whatever the file position is.
        const ssize_t n =
            ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteThroughFile::close() {
    if (m_fd < 0) {
        return false;
    }
    const bool synced = ::fsync(m_fd) == 0;
    // The descriptor is gone after close() even when it reports an error.
    const bool closed = ::close(m_fd) == 0;
    // The descriptor is cleared whatever close() reported, so the destructor does not close it
    // again.
    m_fd = -1;
    return synced && closed;
}

} // namespace r57::platform
