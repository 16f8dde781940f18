/*
 * Puts a PNG image on the desktop clipboard by handing it to a separate process that keeps serving
 * it after r57cli exits. offerImage picks the helper from the session's environment: on Wayland it
 * pipes to wl-copy; on X11 it first tries r57cli's own hold-clipboard process, if
 * setOwnClipboardHolder enabled it, and then falls back to xclip. spawnWithInput starts each
 * helper with posix_spawnp and writes the image to its standard input. pipeTo then waits for the
 * helper to exit, while holdInOwnProcess waits for a one-line reply. Every path returns an empty
 * string on success or a message saying why it failed.
 */
#include "clipboard_handoff.h"

#include "platform/system/environment.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <vector>

// posix_spawnp passes this environment on, so the helpers see the same DISPLAY or WAYLAND_DISPLAY
// that offerImage checked.
extern char **environ;

namespace r57::cli {

namespace {

namespace fs = std::filesystem;

// How long a helper may take to read the image and take the clipboard.
constexpr int kHandOverMs = 10000;

// Process-wide flag written only by setOwnClipboardHolder; while it stays false, X11 goes straight
// to xclip.
bool &ownHolder() {
    static bool available = false;
    return available;
}

// Looks for an executable `program` in each PATH entry, so a missing helper is reported by name
// before any spawn is tried.
bool onPath(const std::string &program) {
    const std::string path = platform::environmentText("PATH");
    std::size_t start = 0;
    // The <= also visits the last entry, which has no colon after it. For PATH "/bin:/usr/bin" (13
    // chars) the first pass takes "/bin" and sets start to 5; the second finds no colon, so end is
    // 13, it takes "/usr/bin", and start becomes 14, which ends the loop. An empty entry is
    // skipped.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        const std::string folder = path.substr(start, end - start);
        if (!folder.empty() && ::access((fs::path(folder) / program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Writes the whole string, retrying an interrupted write and continuing after a partial one; a
// zero-byte or failed write returns false.
bool writeAll(int fd, const std::string &bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// A child with the image on its standard input; its standard output on
// `reply` when asked for, else /dev/null like its standard error. A
// detached child leaves this session, so that a terminal's interrupt after
// r57cli ended does not take the clipboard with it.
struct Child {
    // Set to -1 when the spawn failed; `failure` then says why.
    pid_t pid = -1;
    int reply = -1;
    // Can also be set while the child runs, when the image could not be written in full; callers
    // report it after reaping the child.
    std::string failure;
};

Child spawnWithInput(const std::vector<std::string> &argv, const std::string &input, bool wantReply,
                     bool detached) {
    Child child;
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Both pipes are close-on-exec; the dup2 file actions give the child its own copies as stdin
    // and stdout.
    if (::pipe2(in, O_CLOEXEC) != 0 || (wantReply && ::pipe2(out, O_CLOEXEC) != 0)) {
        child.failure = std::generic_category().message(errno);
        return child;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    if (wantReply)
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (detached)
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::vector<char *> args;
    args.reserve(argv.size() + 1);
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    const int spawned =
        ::posix_spawnp(&child.pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    if (wantReply)
        ::close(out[1]);
    if (spawned != 0) {
        child.pid = -1;
        child.failure = argv[0] + ": " + std::generic_category().message(spawned);
        ::close(in[1]);
        if (wantReply)
            ::close(out[0]);
        return child;
    }
    // A child that went away early is a failure to report, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (!writeAll(in[1], input))
        child.failure = argv[0] + " did not take the image";
    ::close(in[1]);
    child.reply = wantReply ? out[0] : -1;
    return child;
}

// The exit status of a helper that hands over and ends (wl-copy, xclip fork
// a server of their own and end); killed when it takes too long.
std::string waitForHandOver(Child &child, const std::string &name) {
    // Polls waitpid every 10 ms instead of blocking, so a helper still running after 10 s can be
    // killed and reaped; an interrupted waitpid just polls again.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverMs);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid)
            break;
        if (done < 0 && errno != EINTR)
            return name + ": " + std::generic_category().message(errno);
        if (std::chrono::steady_clock::now() > limit) {
            ::kill(child.pid, SIGKILL);
            ::waitpid(child.pid, &status, 0);
            return name + " did not answer";
        }
        ::usleep(10000);
    }
    // A failed image write counts even when the helper then exited 0.
    if (!child.failure.empty())
        return child.failure;
    // Death by a signal and a non-zero exit both count as failure.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return name + " failed";
    return {};
}

std::string pipeTo(const std::vector<std::string> &argv, const std::string &png) {
    Child child = spawnWithInput(argv, png, false, false);
    // The helper is neither detached nor asked for a reply: its stdout goes to /dev/null and only
    // its exit status is checked.
    return child.pid < 0 ? child.failure : waitForHandOver(child, argv[0]);
}

// Our own holder says "ok" once it owns the clipboard, or why not.
std::string holdInOwnProcess(const std::string &png, const fs::path &savedFile) {
    std::error_code error;
    // The holder is this same executable run with the hidden hold-clipboard command;
    // /proc/self/exe gives its path however r57cli was started.
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return "r57cli's own file is not known: " + error.message();
    std::vector<std::string> argv{self.string(), "hold-clipboard"};
    if (!savedFile.empty())
        argv.insert(argv.end(), {"--file", savedFile.string()});
    Child child = spawnWithInput(argv, png, true, true);
    if (child.pid < 0)
        return child.failure;
    std::string reply;
    pollfd ready{child.reply, POLLIN, 0};
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(kHandOverMs);
    // Reads until a newline arrives or 10 s pass, polling in 100 ms steps so the time limit is
    // checked; end-of-file or a read error stops early. A reply that arrives as "o" and then "k\n"
    // is joined into "ok\n", the only reply taken as success.
    while (reply.find('\n') == std::string::npos && std::chrono::steady_clock::now() < limit) {
        if (::poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = ::read(child.reply, buffer, sizeof buffer);
        if (n <= 0)
            break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.reply);
    // A holder that stays is reaped by whoever adopts it after r57cli ends.
    if (reply == "ok\n")
        return {};
    ::kill(child.pid, SIGTERM);
    ::waitpid(child.pid, nullptr, 0);
    // A failed image write is reported ahead of anything the holder said.
    if (!child.failure.empty())
        return child.failure;
    // Otherwise the holder's first line is the reason; if nothing was read before the time limit
    // or end-of-file, a generic message is used.
    const std::string why = reply.substr(0, reply.find('\n'));
    return why.empty() ? "the clipboard holder did not answer" : why;
}

} // namespace

// Takes effect for every offerImage call made after it.
void setOwnClipboardHolder(bool available) {
    ownHolder() = available;
}

// Wayland with wl-copy wins even when DISPLAY is also set. A failed own holder is remembered, so
// its reason is returned if xclip is missing as well.
std::string DesktopClipboard::offerImage(const std::string &png, const fs::path &savedFile) {
    const bool wayland = platform::isEnvironmentSet("WAYLAND_DISPLAY");
    const bool x11 = platform::isEnvironmentSet("DISPLAY");
    if (!wayland && !x11)
        return "no desktop session here (neither WAYLAND_DISPLAY nor DISPLAY is set)";
    if (wayland && onPath("wl-copy"))
        return pipeTo({"wl-copy", "--type", "image/png"}, png);
    std::string failure;
    if (x11 && ownHolder()) {
        failure = holdInOwnProcess(png, savedFile);
        if (failure.empty())
            return failure;
    }
    if (x11 && onPath("xclip"))
        return pipeTo({"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}, png);
    if (!failure.empty())
        return failure;
    // Reached with X11 only when xclip is missing and the own holder was not enabled; without X11
    // it means the Wayland session lacks wl-copy.
    return x11 ? "xclip is needed to hold the clipboard (package xclip)"
               : "wl-copy is needed to hold the clipboard on Wayland (package wl-clipboard)";
}

} // namespace r57::cli
