#pragma once
// Tells when the mount table changes (a drive arrived or left), by poll()
// on the mount table. One thread at a time per object.
#include <chrono>
#include <string>

namespace r57::platform {

class MountWatcher {
public:
    explicit MountWatcher(const std::string &mountInfo = "/proc/self/mountinfo");
    ~MountWatcher();
    MountWatcher(const MountWatcher &) = delete;
    MountWatcher &operator=(const MountWatcher &) = delete;

    bool valid() const { return m_fd >= 0; }
    // True when the table changed since the last call (or since construction);
    // waits at most the given time. False also when the table cannot be watched.
    bool waitForChange(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
};

} // namespace r57::platform
