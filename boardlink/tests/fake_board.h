#pragma once

// A board on a loopback address for the tests: a TCP server on port 60000 of
// the first free address from 127.0.0.50 on, so that tests in parallel
// processes (and simulators on lower addresses) never share one. Each
// connection is handed to the test's handler on the board's own thread.

#include "temp_folder.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <thread>
#include <vector>

namespace r57::boardlink::test {

using Bytes = std::vector<uint8_t>;

// One command connection as the board sees it.
class BoardConnection {
public:
    BoardConnection(int fd, sockaddr_in peer) : m_fd(fd), m_peer(peer) {}
    int fd() const { return m_fd; }
    uint16_t peerPort() const { return ntohs(m_peer.sin_port); }
    in_addr peerAddress() const { return m_peer.sin_addr; }
    // Reads the 15-byte request (false when it did not come within 10 s).
    bool readRequest(std::array<uint8_t, 15> &request);
    void send(const Bytes &bytes);
    // Waits (at most 10 s) until the PC closes or resets its side.
    void waitForPeerClose();

private:
    int m_fd;
    sockaddr_in m_peer;
};

class FakeBoard {
public:
    using Handler = std::function<void(BoardConnection &)>;

    explicit FakeBoard(Handler handler);
    ~FakeBoard();
    FakeBoard(const FakeBoard &) = delete;
    FakeBoard &operator=(const FakeBoard &) = delete;

    const std::string &address() const { return m_addressText; }
    in_addr inAddress() const { return m_address; }
    int connections() const { return m_connections.load(); }
    // Runs work on a thread of its own, joined when the board goes.
    void spawn(std::function<void()> work);

private:
    void serve();

    Handler m_handler;
    in_addr m_address{};
    std::string m_addressText;
    int m_listener = -1;
    int m_stopFd = -1;
    std::atomic<int> m_connections{0};
    std::mutex m_mutex;
    std::vector<std::thread> m_workers;
    std::thread m_thread;
};

// Something the board did, counted, for a test to wait on instead of
// sleeping: one thread adds, another waits for a count.
class EventCount {
public:
    void add();
    int value() const;
    // False when the count did not reach atLeast within the limit.
    bool waitFor(int atLeast, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    int m_count = 0;
};

// A full 32-byte reply with the given bytes from offset 13 on.
Bytes reply(std::initializer_list<uint8_t> fromOffset13);

// Connects from `from` (port chosen by the system) to 127.0.0.1:port,
// retrying for up to 15 s while nobody listens. Returns the socket or -1.
int connectBack(in_addr from, uint16_t port);
// Sends everything, in pieces of the given sizes (the rest in one piece),
// pausing pauseMs between pieces and calling betweenPieces (when given) with
// the number of pieces sent so far.
bool sendAll(int fd, const Bytes &bytes, const std::vector<size_t> &pieces = {}, int pauseMs = 0,
             const std::function<void(size_t)> &betweenPieces = {});
// Waits (at most 10 s) until the other side closes or resets.
bool waitForClose(int fd);

// An address on 127.0.0.0/8 that nothing of this process listens on, for
// connections that must come from a stranger.
in_addr strangerAddress(in_addr board);

// A TCP port that was free a moment ago (for tests that need a fixed one).
uint16_t freePort();
// True when port can be bound without address reuse, i.e. nothing (not even
// a TIME_WAIT entry) holds it any more.
bool portIsClear(uint16_t port);
// Waits (at most 15 s) until something listens on port.
bool waitUntilListening(uint16_t port);

// Serialises tests across processes that use a shared fixed port.
class PortLock {
public:
    explicit PortLock(const std::string &name);
    ~PortLock();
    PortLock(const PortLock &) = delete;
    PortLock &operator=(const PortLock &) = delete;

private:
    int m_fd;
};

// The whole content of a file ("" when missing).
Bytes readFile(const std::string &path);
// A test's own scratch folder, ending in "/", removed with its content.
class ScratchFolder {
public:
    const std::string &path() const { return m_path; }

private:
    r57::testing::TempFolder m_folder{"boardlink-test"};
    std::string m_path = m_folder.path().string() + "/";
};

// Collects standard output while alive (the library's trace).
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    TraceCapture(const TraceCapture &) = delete;
    TraceCapture &operator=(const TraceCapture &) = delete;
    std::string text();

private:
    bool m_done = false;
    std::string m_text;
};

} // namespace r57::boardlink::test
