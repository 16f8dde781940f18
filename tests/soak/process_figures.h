#pragma once
// What a long-running process must not gather: descriptors, threads,
// resident memory, a held port and files left behind.
#include <filesystem>
#include <string>

namespace r57::testing {

struct ProcessFigures {
    int descriptors = 0; // entries of /proc/self/fd
    int threads = 0;     // entries of /proc/self/task
    long residentKb = 0; // VmRSS
};

ProcessFigures takeProcessFigures();

// True when a TCP socket binds to port on every address and listens, as
// the next capture's reception does (address reuse on, so only a socket
// still holding the port stops it).
bool tcpPortBindsAtOnce(int port);

// Entries of folder, recursively; 0 when it does not exist.
int entriesIn(const std::filesystem::path &folder);

} // namespace r57::testing
