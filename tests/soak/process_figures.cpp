/*
 * Reads figures about the running process from /proc and tests whether a TCP port can be bound, so
 * the soak run can compare them over time.
 */
#include "process_figures.h"

#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace r57::testing {

namespace fs = std::filesystem;

namespace {

// Counts only the direct entries. An error opening or stepping through the folder stops the count
// at what was seen, so a missing folder gives 0.
int countEntries(const fs::path &folder) {
    int count = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        ++count;
    }
    return count;
}

// Takes the number after "VmRSS:"; stol skips the leading spaces and stops at " kB". Gives -1 when
// no such line is read.
long residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

ProcessFigures takeProcessFigures() {
    ProcessFigures figures;
    // The directory stream itself holds one descriptor while it is read.
    figures.descriptors = countEntries("/proc/self/fd") - 1;
    figures.threads = countEntries("/proc/self/task");
    figures.residentKb = residentKb();
    return figures;
}

bool tcpPortBindsAtOnce(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    local.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
                    ::listen(fd, 1) == 0;
    ::close(fd);
    return ok;
}

// Unlike countEntries, this descends into subfolders, and the subfolders themselves count as
// entries.
int entriesIn(const fs::path &folder) {
    int count = 0;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        ++count;
    }
    return count;
}

} // namespace r57::testing
