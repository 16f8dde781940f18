#pragma once

// The library's small socket layer over POSIX sockets. Every function may be
// called from any thread; a Socket belongs to the thread that made it.

#include <cstdint>
#include <netinet/in.h>
#include <string>

namespace r57::boardlink {

// Owns one socket descriptor and closes it when it goes.
class Socket {
public:
    Socket() = default;
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket() { close(); }
    Socket(Socket &&other) noexcept : m_fd(other.release()) {}
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    static Socket tcp();
    static Socket udp();

    int fd() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release();
    void close();
    // Closes with a reset instead of a FIN so that no TIME_WAIT entry keeps
    // the local port: the next command from the same port to the same board
    // must be able to connect at once.
    void closeAbortive();

private:
    int m_fd = -1;
};

// Strict dotted-quad conversion; anything else (names, short forms, empty
// text) fails, so bad text can never become a broadcast address.
bool parseIpv4(const char *text, in_addr &out);
std::string dottedAddress(in_addr address);
sockaddr_in makeAddress(in_addr address, uint16_t port);
sockaddr_in anyAddress(uint16_t port);

bool setNonBlocking(int fd);
bool setReuseAddress(int fd);
// The error code of the last failed socket call (errno).
int socketError();
// True when the last call failed only because it would have blocked.
bool wouldBlock();

enum class WaitResult { Ready, TimedOut, Woken, Failed };

// Waits until fd shows one of events, wakeFd (when >= 0) becomes readable, or
// timeoutMs passes (negative: no limit). A readable wakeFd wins. fd may be -1
// to wait on wakeFd alone (an interruptible sleep).
WaitResult waitFor(int fd, short events, int wakeFd, int timeoutMs);

} // namespace r57::boardlink
