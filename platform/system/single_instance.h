#pragma once
// One running copy of the program per user session. The lock is an flock on a
// file named after the instance name, in $XDG_RUNTIME_DIR (or the temp dir);
// the kernel drops it when the process ends, however it ends.
// Any thread may call these; the program calls them from main() before any
// window exists.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace r57::platform {

// The names the program uses for its lock and for the window it notifies.
inline constexpr std::string_view kInstanceMutexName = "DARO KITPACK Program for R-57";
inline constexpr std::string_view kInstanceWindowTitle = "DARO Scanslate SoftWare";
inline constexpr unsigned kInstanceNotifyMessage = 1064;

class InstanceLock {
public:
    // Takes the lock named `name`. When another process holds it,
    // anotherInstanceRuns() is true and nothing is held. When the lock file
    // cannot be opened at all the program runs anyway (nothing is held).
    static InstanceLock acquire(std::string_view name);

    InstanceLock(InstanceLock &&other) noexcept;
    InstanceLock &operator=(InstanceLock &&other) noexcept;
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;
    ~InstanceLock();

    bool anotherInstanceRuns() const { return m_anotherRuns; }
    bool holdsLock() const { return m_fd >= 0; }
    // Releases the lock early; the destructor does the same.
    void release();

private:
    InstanceLock(int fd, bool anotherRuns) : m_fd(fd), m_anotherRuns(anotherRuns) {}
    int m_fd = -1;
    bool m_anotherRuns = false;
};

// Folder for per-session runtime files: $XDG_RUNTIME_DIR when it is an
// absolute path, else the temp dir.
std::filesystem::path runtimeFolder();
// The lock file for `name` ('/' and control characters replaced; in the temp
// dir the user id is added so users do not share it).
std::filesystem::path instanceLockPath(std::string_view name);
// The local (AF_UNIX datagram) socket of the window titled `windowTitle`.
std::filesystem::path notificationSocketPath(std::string_view windowTitle);

// Posts `message` (with both parameters 0) to whoever listens on the socket of
// `windowTitle`. Returns false, silently, when nobody listens; never blocks.
bool notifyInstanceWindow(std::string_view windowTitle, unsigned message);

// What notifyInstanceWindow sends: three 32-bit unsigned numbers in host
// byte order: message, first parameter, second parameter.
struct InstanceNotification {
    unsigned message = 0;
    unsigned param1 = 0;
    unsigned param2 = 0;
};

// Program entry in one call: the lock to keep until main() returns, or
// nothing when another instance runs (it has been notified); main() then
// ends at once with status 0.
std::optional<InstanceLock> claimSingleInstance();

} // namespace r57::platform
