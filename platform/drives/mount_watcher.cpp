#include "mount_watcher.h"

#include <cerrno>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace r57::platform {

MountWatcher::MountWatcher(const std::string &mountInfo)
    : m_fd(::open(mountInfo.c_str(), O_RDONLY | O_CLOEXEC)) {
}

MountWatcher::~MountWatcher() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool MountWatcher::waitForChange(std::chrono::milliseconds timeout) {
    if (m_fd < 0) {
        return false;
    }
    // The table is always readable; a change shows as POLLPRI (with POLLERR).
    pollfd entry{m_fd, POLLPRI, 0};
    int ready = 0;
    do {
        ready = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (ready < 0 && errno == EINTR);
    // The kernel re-arms the notification as it reports it.
    return ready > 0 && (entry.revents & POLLPRI) != 0;
}

} // namespace r57::platform
