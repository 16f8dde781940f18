/*
 * Tests the single-instance guard: InstanceLock taken by name in XDG_RUNTIME_DIR, the spawned
 * probe showing that a second start prints "second" and ends with 0 while the first runs on, the
 * lock freed when its holder is killed, and the datagram a second start sends to a listening
 * socket. Probe owns one child and both pipe ends; the SingleInstance fixture gives each test a
 * fresh runtime folder, which children see because they inherit environ.
 */
#include "platform/system/single_instance.h"
#include "scoped_env.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn so the probe inherits the ScopedEnv values, XDG_RUNTIME_DIR among them.
extern char **environ;

namespace r57::platform {
namespace {

using r57::testing::ScopedEnv;
using r57::testing::TempFolder;

// Generous: the machine may be loaded and the probe runs under sanitizers.
constexpr auto kPatience = std::chrono::seconds(60);

// One run of the probe, with its stdin and stdout on pipes.
class Probe {
public:
    Probe() {
        int in[2];
        int out[2];
        // O_CLOEXEC keeps the stray pipe ends out of the child; the dup2 copies on 0 and 1 lose
        // the flag, so the child keeps just its stdin and stdout.
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe");
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        // argv needs a writable char array, so the build-time path is copied into one.
        char path[] = R57_INSTANCE_PROBE;
        char *argv[] = {path, nullptr};
        const int rc = posix_spawn(&m_pid, path, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        // The child's ends are already closed here, so the child reads EOF once m_stdin closes and
        // the parent reads EOF once the child exits.
        m_stdin = in[1];
        m_stdout = out[0];
        if (rc != 0) {
            throw std::runtime_error("posix_spawn");
        }
    }
    ~Probe() {
        // SIGKILL and waitpid reap the child so it does not outlive the test; skipped once
        // waitForExit has reaped it.
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        ::close(m_stdin);
        ::close(m_stdout);
    }
    Probe(const Probe &) = delete;
    Probe &operator=(const Probe &) = delete;

    // The first line it prints; empty when it printed none in time.
    std::string firstLine() {
        // One byte per read, so nothing after the first newline is consumed; EOF ends the line
        // early and the 100 ms poll lets the deadline be rechecked.
        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_stdout, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char c = 0;
            if (::read(m_stdout, &c, 1) != 1 || c == '\n') {
                break;
            }
            line += c;
        }
        return line;
    }
    // Its exit status, or -1 when it has not ended in time.
    int waitForExit() {
        const auto deadline = std::chrono::steady_clock::now() + kPatience;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                // Cleared so the destructor neither signals nor waits on a reaped pid.
                m_pid = -1;
                // A signal becomes 128 plus its number, so SIGKILL gives 137.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }
    bool running() {
        int status = 0;
        // WNOHANG returns 0 while the child has not changed state.
        return m_pid > 0 && ::waitpid(m_pid, &status, WNOHANG) == 0;
    }
    void closeStdin() {
        ::close(m_stdin);
        m_stdin = -1;
    }
    void kill() { ::kill(m_pid, SIGKILL); }

private:
    pid_t m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
};

// Members are built in declaration order, so the folder exists before its path is exported, and
// the variable is restored before the folder is removed.
class SingleInstance : public ::testing::Test {
protected:
    TempFolder m_runtime;
    ScopedEnv m_env{"XDG_RUNTIME_DIR", m_runtime.path().c_str()};
};

TEST_F(SingleInstance, LockIsExclusiveUntilReleased) {
    // The name holds a space and a slash, yet the lock file lands directly in the runtime folder.
    InstanceLock first = InstanceLock::acquire("test lock/1");
    ASSERT_TRUE(first.holdsLock());
    EXPECT_FALSE(first.anotherInstanceRuns());
    EXPECT_EQ(instanceLockPath("test lock/1").parent_path(), m_runtime.path());

    // Even in one process a second acquire of the same name finds it taken; another name is
    // independent.
    InstanceLock second = InstanceLock::acquire("test lock/1");
    EXPECT_TRUE(second.anotherInstanceRuns());
    EXPECT_FALSE(second.holdsLock());
    EXPECT_TRUE(InstanceLock::acquire("another name").holdsLock());

    // The moved-to object holds the lock until release, which frees the name at once.
    InstanceLock moved = std::move(first);
    EXPECT_TRUE(InstanceLock::acquire("test lock/1").anotherInstanceRuns());
    moved.release();
    EXPECT_TRUE(InstanceLock::acquire("test lock/1").holdsLock());
}

TEST_F(SingleInstance, ALockFileOfAnotherUserIsNotUsed) {
    const auto path = instanceLockPath("planted");
    r57::testing::writeBytes(path, "");
    // uid plus one makes the file another user's; without privilege chown fails and the test is
    // skipped.
    if (::chown(path.c_str(), ::getuid() + 1, static_cast<gid_t>(-1)) != 0) {
        GTEST_SKIP() << "changing the owner needs privileges";
    }
    const InstanceLock lock = InstanceLock::acquire("planted");
    EXPECT_FALSE(lock.holdsLock());
    // Neither holding nor reporting another instance means the caller runs without a guard.
    EXPECT_FALSE(lock.anotherInstanceRuns()); // the program runs, unguarded
}

TEST_F(SingleInstance, SecondStartEndsAtOnceWithZeroAndLeavesTheFirstRunning) {
    Probe first;
    ASSERT_EQ(first.firstLine(), "first");

    for (int i = 0; i < 2; ++i) {
        Probe second;
        EXPECT_EQ(second.firstLine(), "second");
        EXPECT_EQ(second.waitForExit(), 0);
    }
    EXPECT_TRUE(first.running());

    // Once the first exits, its name is free and the third start is first again.
    first.closeStdin();
    EXPECT_EQ(first.waitForExit(), 0);
    Probe third;
    EXPECT_EQ(third.firstLine(), "first");
}

TEST_F(SingleInstance, LockIsReleasedWhenTheFirstIsKilled) {
    Probe first;
    ASSERT_EQ(first.firstLine(), "first");
    first.kill();
    // Only a timeout gives -1; the killed probe reports 137.
    EXPECT_NE(first.waitForExit(), -1);
    Probe next;
    EXPECT_EQ(next.firstLine(), "first");
}

TEST_F(SingleInstance, SecondStartNotifiesAListenerAndNobodyListeningIsFine) {
    // False when no socket listens at the notification path.
    EXPECT_FALSE(notifyInstanceWindow(kInstanceWindowTitle, kInstanceNotifyMessage));

    const std::string path = notificationSocketPath(kInstanceWindowTitle).string();
    EXPECT_EQ(std::filesystem::path(path).parent_path(), m_runtime.path());
    // The test plays the listener by binding a datagram socket at that path.
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must hold the path and its terminating NUL, hence the copy of size plus one.
    ASSERT_LT(path.size(), sizeof(address.sun_path));
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);

    Probe first;
    ASSERT_EQ(first.firstLine(), "first");
    Probe second;
    EXPECT_EQ(second.firstLine(), "second");
    EXPECT_EQ(second.waitForExit(), 0);

    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, static_cast<int>(kPatience.count() * 1000)), 1);
    std::uint32_t packet[4] = {};
    // Three 32-bit words; the buffer holds four, so a longer datagram would give a larger count.
    EXPECT_EQ(::recv(fd, packet, sizeof(packet), 0), 12);
    EXPECT_EQ(packet[0], kInstanceNotifyMessage);
    EXPECT_EQ(packet[1], 0u);
    EXPECT_EQ(packet[2], 0u);
    ::close(fd);
}

TEST(InstancePaths, TempFolderNamesCarryTheUserAndNoSlash) {
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const auto lock = instanceLockPath("a/b\n");
    // Slash and newline become underscores and "-uid.lock" is appended: uid 1000 gives
    // "a_b_-1000.lock".
    EXPECT_EQ(lock.filename().string(), "a_b_-" + std::to_string(::getuid()) + ".lock");
}

} // namespace
} // namespace r57::platform
