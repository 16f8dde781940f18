/*
 * Puts the process in a network namespace of its own and turns its loopback on. When unsharing the
 * network alone fails, it unshares a user namespace as well and maps the effective user and group
 * ids to themselves before bringing the loopback up.
 */
#include "own_network.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace r57::testing {

namespace {

// Reads errno at the moment of the call, so it must come before any other call that can change
// errno.
std::string failed(const char *what) {
    return std::string(what) + ": " + std::strerror(errno);
}

// The text may only reach the file when the stream flushes, so the stream's state is checked after
// close.
bool writeProcFile(const char *path, const std::string &text) {
    std::ofstream out(path);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

bool bringLoopbackUp(std::string &why) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        why = failed("socket");
        return false;
    }
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    // The flags are read first and only IFF_UP is added, so the loopback's other flags stay as
    // they were.
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    if (ok) {
        request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
        ok = ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    }
    if (!ok) {
        why = failed("bringing the loopback up");
    }
    ::close(fd);
    return ok;
}

} // namespace

bool enterOwnNetwork(std::string &why) {
    if (::unshare(CLONE_NEWNET) != 0) {
        // Without the right, a user namespace of our own gives it; our ids
        // map to themselves so that files keep their owner.
        const auto uid = ::geteuid();
        const auto gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNET) != 0) {
            why = failed("unshare");
            return false;
        }
        // An unprivileged process must deny setgroups before it may write gid_map. Each map line
        // is "inside outside count", so uid 1000 gives "1000 1000 1".
        if (!writeProcFile("/proc/self/setgroups", "deny") ||
            !writeProcFile("/proc/self/uid_map",
                           std::to_string(uid) + " " + std::to_string(uid) + " 1") ||
            !writeProcFile("/proc/self/gid_map",
                           std::to_string(gid) + " " + std::to_string(gid) + " 1")) {
            why = "cannot map the user and group ids";
            return false;
        }
    }
    return bringLoopbackUp(why);
}

} // namespace r57::testing
