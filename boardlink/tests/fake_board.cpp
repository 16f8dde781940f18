/*
 * Runs a test-side TCP server that plays the board: FakeBoard binds port 60000 on the first
 * 127.0.0.x address from .50 up that is free, and a serve thread accepts connections one at a
 * time, wraps each in a BoardConnection for the test's handler and closes it when the handler
 * returns. The destructor wakes that thread through an eventfd, joins it, then joins every thread
 * started with spawn. The free functions give tests the PC-side socket plumbing: connecting back
 * from a chosen source address, sending in timed pieces, waiting for a close and probing ports.
 * EventCount, PortLock and TraceCapture are small helpers for waiting on counts, holding a
 * cross-process file lock and collecting standard output.
 */
#include "fake_board.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <poll.h>
#include <stdexcept>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace r57::boardlink::test {

namespace {

// Every fake board listens on this same port, so parallel boards are told apart by address rather
// than by port.
constexpr uint16_t kCommandPort = 60000;
// Used as the limit of each single wait in readRequest and as the overall limit in waitForClose.
constexpr int kWaitMs = 10000;

// The address must already be in network byte order; only the port is converted here.
sockaddr_in loopback(in_addr address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr = address;
    result.sin_port = htons(port);
    return result;
}

// The host number is ORed into the low bits unchecked, so values above 255 spill into the third
// octet, e.g. 1050 = 4 * 256 + 26 gives 127.0.4.26.
in_addr loopbackHost(int host) {
    in_addr address{};
    address.s_addr = htonl((127u << 24) | static_cast<uint32_t>(host));
    return address;
}

// poll returns 0 on timeout and -1 on error, both false here; a hang-up or error event also counts
// as readable because revents is not inspected.
bool waitReadable(int fd, int timeoutMs) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0;
}

} // namespace

// TCP may deliver the 15 bytes in several parts, so this loops until all are in; each wait gets
// its own 10 s, so trickling bytes can take longer overall. A close (recv 0) or error also gives
// false, leaving a partial request in the array.
bool BoardConnection::readRequest(std::array<uint8_t, 15> &request) {
    size_t got = 0;
    while (got < request.size()) {
        if (!waitReadable(m_fd, kWaitMs)) {
            return false;
        }
        const ssize_t n = ::recv(m_fd, request.data() + got, request.size() - got, 0);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

// The success result of sendAll is not passed on.
void BoardConnection::send(const Bytes &bytes) {
    sendAll(m_fd, bytes);
}

void BoardConnection::waitForPeerClose() {
    waitForClose(m_fd);
}

FakeBoard::FakeBoard(Handler handler) : m_handler(std::move(handler)) {
    // The loop condition stops at the first host that binds and listens. SO_REUSEADDR lets an
    // address whose earlier socket is still in TIME_WAIT be bound again.
    for (int host = 50; host < 250 && m_listener < 0; ++host) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in local = loopback(loopbackHost(host), kCommandPort);
        // Binding fails when another process already holds this address and port, and the next
        // host is tried.
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
            ::listen(fd, 16) == 0) {
            m_listener = fd;
            m_address = local.sin_addr;
        } else {
            ::close(fd);
        }
    }
    // Reached only when all 200 hosts, .50 to .249, were taken.
    if (m_listener < 0) {
        throw std::runtime_error("no free loopback address for the fake board");
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &m_address, text, sizeof text);
    m_addressText = text;
    // The destructor writes to this eventfd to wake serve's poll; the thread is started last so
    // serve sees every member already set.
    m_stopFd = ::eventfd(0, EFD_CLOEXEC);
    m_thread = std::thread([this] { serve(); });
}

// serve notices the stop only between connections, so a handler in progress runs to its end before
// the join returns. The workers are swapped out under the lock and joined outside it, so a worker
// still running can take m_mutex without deadlocking.
FakeBoard::~FakeBoard() {
    const uint64_t one = 1;
    // Adding 1 to the eventfd counter makes it readable for serve's poll.
    [[maybe_unused]] const ssize_t written = ::write(m_stopFd, &one, sizeof one);
    m_thread.join();
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (std::thread &worker : workers) {
        worker.join();
    }
    ::close(m_listener);
    ::close(m_stopFd);
}

void FakeBoard::spawn(std::function<void()> work) {
    const std::lock_guard lock(m_mutex);
    m_workers.emplace_back(std::move(work));
}

// Connections are handled strictly one after another on this thread; further clients wait in the
// listen backlog of 16.
void FakeBoard::serve() {
    for (;;) {
        pollfd fds[2] = {{m_stopFd, POLLIN, 0}, {m_listener, POLLIN, 0}};
        // EINTR just repeats the loop; any other poll error ends serving.
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) {
            return;
        }
        // The stop event is checked before the listener, so a pending connection is not accepted
        // once destruction has begun.
        if ((fds[0].revents & POLLIN) != 0) {
            return;
        }
        if ((fds[1].revents & POLLIN) == 0) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd =
            ::accept4(m_listener, reinterpret_cast<sockaddr *>(&peer), &length, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        // Counted before the handler runs, so connections() already includes the one in progress.
        ++m_connections;
        BoardConnection connection(fd, peer);
        m_handler(connection);
        ::close(fd);
    }
}

// Notifying after the lock is released spares woken waiters from blocking at once on the mutex.
void EventCount::add() {
    {
        const std::lock_guard lock(m_mutex);
        ++m_count;
    }
    m_changed.notify_all();
}

int EventCount::value() const {
    const std::lock_guard lock(m_mutex);
    return m_count;
}

// The predicate form copes with spurious wakeups and returns at once when the count was reached
// before the call; at the time limit it returns the predicate's value.
bool EventCount::waitFor(int atLeast, std::chrono::milliseconds limit) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, limit, [&] { return m_count >= atLeast; });
}

// Bytes 0 to 3 hold the four magic letters and byte 8 holds 2; given values fill from offset 13,
// and anything past offset 31 (more than 19 values) is dropped. E.g. {1, 2} sets bytes 13 and 14.
Bytes reply(std::initializer_list<uint8_t> fromOffset13) {
    Bytes bytes(32, 0);
    const char magic[] = "DARO";
    std::copy(magic, magic + 4, bytes.begin());
    bytes[8] = 2;
    size_t at = 13;
    for (const uint8_t value : fromOffset13) {
        if (at < bytes.size()) {
            bytes[at++] = value;
        }
    }
    return bytes;
}

// Binding `from` with port 0 makes the connection come from that source address on a kernel-chosen
// port. A new socket is made for every try, 20 ms apart, until the 15 s deadline.
int connectBack(in_addr from, uint16_t port) {
    in_addr pc{};
    pc.s_addr = htonl(INADDR_LOOPBACK);
    const sockaddr_in remote = loopback(pc, port);
    const sockaddr_in local = loopback(from, 0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
            ::connect(fd, reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
            return fd;
        }
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
}

// Each size is clamped to what is left, e.g. 32 bytes with pieces {10, 50} send 10 then 22, with
// one pause and one callback with 1. A zero size sends nothing but still counts as a piece.
// MSG_NOSIGNAL turns a closed peer into a false return instead of a SIGPIPE.
bool sendAll(int fd, const Bytes &bytes, const std::vector<size_t> &pieces, int pauseMs,
             const std::function<void(size_t)> &betweenPieces) {
    size_t sent = 0;
    size_t piece = 0;
    while (sent < bytes.size()) {
        size_t size = piece < pieces.size() ? pieces[piece] : bytes.size() - sent;
        size = std::min(size, bytes.size() - sent);
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::send(fd, bytes.data() + sent + done, size - done, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            done += static_cast<size_t>(n);
        }
        sent += size;
        ++piece;
        // No pause or callback follows the last piece.
        if (sent < bytes.size()) {
            if (pauseMs > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            }
            if (betweenPieces) {
                betweenPieces(piece);
            }
        }
    }
    return true;
}

// Waits in 100 ms slices and discards any data read; recv returning 0 (orderly close) or below 0
// (reset) ends with true, and MSG_DONTWAIT keeps that read from blocking.
bool waitForClose(int fd) {
    char sink[256];
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < end) {
        if (!waitReadable(fd, 100)) {
            continue;
        }
        if (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) {
            return true;
        }
    }
    return false;
}

in_addr strangerAddress(in_addr board) {
    return loopbackHost(static_cast<int>((ntohl(board.s_addr) & 0xFFu) + 1000));
}

// Binding port 0 lets the kernel choose; the socket is closed before returning, so another process
// may take the port before the caller uses it.
uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    in_addr any{};
    const sockaddr_in local = loopback(any, 0);
    ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local);
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&bound), &length);
    ::close(fd);
    return ntohs(bound.sin_port);
}

// Without SO_REUSEADDR even a TIME_WAIT entry on the port makes this bind fail.
bool portIsClear(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    in_addr any{};
    const sockaddr_in local = loopback(any, port);
    const bool clear = ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0;
    ::close(fd);
    return clear;
}

// Probes every 10 ms until the 15 s deadline.
bool waitUntilListening(uint16_t port) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        in_addr any{};
        const sockaddr_in local = loopback(any, port);
        // With address reuse only a listening socket makes the bind fail.
        const bool taken =
            ::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0;
        ::close(fd);
        if (taken) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// flock blocks until no other open of the same file holds the lock, and the lock lasts for this
// object's lifetime; when the file cannot be opened the object holds no lock.
PortLock::PortLock(const std::string &name) {
    const std::string path =
        std::filesystem::temp_directory_path() / ("boardlink-" + name + ".lock");
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_EX);
    }
}

PortLock::~PortLock() {
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

// A missing file leaves the stream failed, so the iterator range is empty and an empty vector
// comes back.
Bytes readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Flushing first keeps output buffered before the capture from landing in it.
TraceCapture::TraceCapture() {
    std::fflush(stdout);
    ::testing::internal::CaptureStdout();
}

// Ends the capture even when text() was never called, so standard output is restored with this
// object.
TraceCapture::~TraceCapture() {
    text();
}

// Only the first call stops the capture; later calls return the cached text, and output after that
// first call is not collected.
std::string TraceCapture::text() {
    if (!m_done) {
        std::fflush(stdout);
        m_text = ::testing::internal::GetCapturedStdout();
        m_done = true;
    }
    return m_text;
}

} // namespace r57::boardlink::test
