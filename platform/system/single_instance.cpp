#include "platform/system/single_instance.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace r57::platform {
namespace {

// Nothing in the program changes its environment while it runs.
const char *runtimeDirectory() {
    return std::getenv("XDG_RUNTIME_DIR"); // NOLINT(concurrency-mt-unsafe)
}

bool usesTempFolder() {
    const char *runtime = runtimeDirectory();
    return runtime == nullptr || !std::filesystem::path(runtime).is_absolute();
}

// A file name from a free text: no '/', no control characters; the temp dir
// is shared by all users, so there the user id keeps the names apart.
std::string fileNameFor(std::string_view text, std::string_view suffix) {
    std::string name;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        name += (c == '/' || byte < 0x20 || byte == 0x7F) ? '_' : c;
    }
    if (name.empty() || name == "." || name == "..") {
        name = "_" + name;
    }
    if (usesTempFolder()) {
        name += "-" + std::to_string(::getuid());
    }
    name += suffix;
    return name;
}

} // namespace

std::filesystem::path runtimeFolder() {
    if (!usesTempFolder()) {
        return std::filesystem::path(runtimeDirectory());
    }
    std::error_code ec;
    std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
    return ec ? std::filesystem::path("/tmp") : temp;
}

std::filesystem::path instanceLockPath(std::string_view name) {
    return runtimeFolder() / fileNameFor(name, ".lock");
}

std::filesystem::path notificationSocketPath(std::string_view windowTitle) {
    return runtimeFolder() / fileNameFor(windowTitle, ".sock");
}

InstanceLock InstanceLock::acquire(std::string_view name) {
    const std::filesystem::path path = instanceLockPath(name);
    // O_NOFOLLOW: in a shared temp dir a planted link must not redirect us.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return InstanceLock(-1, false);
    }
    // A file planted by another user could be held to keep us from starting.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_uid != ::getuid() || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return InstanceLock(-1, false);
    }
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) {
            continue;
        }
        const bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return InstanceLock(-1, held);
    }
    return InstanceLock(fd, false);
}

InstanceLock::InstanceLock(InstanceLock &&other) noexcept
    : m_fd(other.m_fd), m_anotherRuns(other.m_anotherRuns) {
    other.m_fd = -1;
}

InstanceLock &InstanceLock::operator=(InstanceLock &&other) noexcept {
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_anotherRuns = other.m_anotherRuns;
        other.m_fd = -1;
    }
    return *this;
}

InstanceLock::~InstanceLock() {
    release();
}

void InstanceLock::release() {
    if (m_fd >= 0) {
        // The file stays: removing it would let a third instance lock a new
        // file while a second still holds the old one.
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
        m_fd = -1;
    }
}

bool notifyInstanceWindow(std::string_view windowTitle, unsigned message) {
    const std::string path = notificationSocketPath(windowTitle).string();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return false;
    }
    const std::uint32_t packet[3] = {message, 0, 0};
    const ssize_t sent = ::sendto(fd, packet, sizeof(packet), MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&address), sizeof(address));
    ::close(fd);
    return sent == static_cast<ssize_t>(sizeof(packet));
}

std::optional<InstanceLock> claimSingleInstance() {
    InstanceLock lock = InstanceLock::acquire(kInstanceMutexName);
    if (lock.anotherInstanceRuns()) {
        notifyInstanceWindow(kInstanceWindowTitle, kInstanceNotifyMessage);
        return std::nullopt;
    }
    return lock;
}

} // namespace r57::platform
