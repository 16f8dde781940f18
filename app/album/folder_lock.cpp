/*
 * Opens or creates .lock in the folder and holds flock's exclusive lock until destruction. On any
 * failure m_fd stays -1.
 */
#include "album/folder_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace r57::album {

FolderLock::FolderLock(const std::filesystem::path &folder) {
    const std::filesystem::path file = folder / ".lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    // Retries when a signal interrupts the wait.
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(fd);
            return;
        }
    }
    m_fd = fd;
}

FolderLock::~FolderLock() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

} // namespace r57::album
