#pragma once
// Running the programs under test as child processes: one to completion
// with a time limit, or one in the background until the test ends.
#include "temp_folder.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace r57::testing {

struct RunResult {
    int exitCode = -1; // -1 when killed or not started
    std::string out;
    std::string err;
    bool timedOut = false;
};

// stdin is /dev/null. The child is killed when limit passes.
RunResult runProgram(const std::vector<std::string> &argv,
                     std::chrono::milliseconds limit = std::chrono::seconds(60));

// A program running until stop() or the end of the object (SIGTERM, then
// SIGKILL after five seconds). Its stderr goes to a file for diagnosis.
class BackgroundProgram {
public:
    BackgroundProgram() = default;
    ~BackgroundProgram() { stop(); }
    BackgroundProgram(const BackgroundProgram &) = delete;
    BackgroundProgram &operator=(const BackgroundProgram &) = delete;

    bool start(const std::vector<std::string> &argv, const std::filesystem::path &errFile);
    // Sends sig and waits up to limit; the exit status, or -1 when killed.
    int stop(int sig = 15, std::chrono::milliseconds limit = std::chrono::seconds(5));
    bool running() const { return m_pid > 0; }

private:
    pid_t m_pid = -1;
};

// True once a TCP connection to address:port succeeds within limit.
bool waitForTcp(const std::string &address, int port, std::chrono::milliseconds limit);

} // namespace r57::testing
