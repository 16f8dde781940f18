/*
 * Runs test programs as child processes with fork and execv, with stdin on /dev/null and stdout
 * and stderr on descriptors the caller opens. runProgram sends both streams to files in a
 * temporary folder and waits up to its limit. On time-out it kills the child with SIGKILL, then
 * reads both files back. BackgroundProgram keeps the pid until stop() signals and reaps it.
 * waitForTcp retries a TCP connect until one succeeds or the limit passes.
 */
#include "child_process.h"

#include <algorithm>
#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace r57::testing {

namespace {

using Clock = std::chrono::steady_clock;

// The args pointers point into argv's strings, which live until execv runs. A failed fork returns
// -1 to the caller.
pid_t spawn(const std::vector<std::string> &argv, int outFd, int errFd) {
    std::vector<char *> args;
    for (const auto &a : argv) {
        args.push_back(const_cast<char *>(a.c_str()));
    }
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    // In the child, a failed execv ends with _exit(127), which skips the parent's exit handlers
    // and buffered output.
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// Waits for pid up to limit; the exit status, -1 when it ended by a signal,
// nullopt when it is still running.
std::optional<int> waitUpTo(pid_t pid, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    for (;;) {
        int status = 0;
        // WNOHANG makes this a poll: 0 while the child runs, the pid once it has ended, negative
        // on error.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // A waitpid error gives -1 instead of nullopt, so callers do not send SIGKILL to a pid
        // they no longer own.
        if (done < 0 || Clock::now() >= until) {
            return done < 0 ? std::optional<int>(-1) : std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace

RunResult runProgram(const std::vector<std::string> &argv, std::chrono::milliseconds limit) {
    TempFolder folder;
    const auto outPath = folder.path() / "out";
    const auto errPath = folder.path() / "err";
    // O_CLOEXEC closes these descriptors in the child at execv. The copies dup2 places on 1 and 2
    // do not carry the flag, so only stdout and stderr stay open there.
    const int outFd = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int errFd = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    RunResult result;
    const pid_t pid = spawn(argv, outFd, errFd);
    ::close(outFd);
    ::close(errFd);
    // If fork failed, the result keeps exitCode -1, empty outputs and timedOut false.
    if (pid < 0) {
        return result;
    }
    auto status = waitUpTo(pid, limit);
    if (!status) {
        result.timedOut = true;
        ::kill(pid, SIGKILL);
        // A child ended by SIGKILL reports -1 through waitUpTo; if it is still unreaped after 10
        // s, exitCode falls back to -1 as well.
        status = waitUpTo(pid, std::chrono::seconds(10));
    }
    result.exitCode = status.value_or(-1);
    result.out = readBytes(outPath);
    result.err = readBytes(errPath);
    return result;
}

bool BackgroundProgram::start(const std::vector<std::string> &argv,
                              const std::filesystem::path &errFile) {
    const int errFd = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int outFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    m_pid = spawn(argv, outFd, errFd);
    ::close(errFd);
    ::close(outFd);
    return m_pid > 0;
}

// Returns -1 without acting when nothing runs. On a time-out it kills with SIGKILL and still
// returns -1. Clearing m_pid makes the destructor's own stop() a no-op.
int BackgroundProgram::stop(int sig, std::chrono::milliseconds limit) {
    if (m_pid <= 0) {
        return -1;
    }
    ::kill(m_pid, sig);
    auto status = waitUpTo(m_pid, limit);
    if (!status) {
        ::kill(m_pid, SIGKILL);
        waitUpTo(m_pid, std::chrono::seconds(10));
    }
    m_pid = -1;
    return status.value_or(-1);
}

bool waitForTcp(const std::string &address, int port, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    while (Clock::now() < until) {
        // Each attempt uses a fresh socket and closes it whether or not connect succeeded; only
        // success ends the loop.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0;
        ::close(fd);
        if (ok) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace r57::testing
