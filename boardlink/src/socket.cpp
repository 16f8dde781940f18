/*
 * Implements the Socket owner and the helpers around it over plain POSIX calls. Descriptors are
 * made close-on-exec and addresses are built in network byte order. waitFor multiplexes one socket
 * with an optional wake-up descriptor through poll. socketError and wouldBlock read errno, so they
 * must be called straight after the call that failed.
 */
#include "socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace r57::boardlink {

Socket &Socket::operator=(Socket &&other) noexcept {
    if (this != &other) {
        // Closing first keeps this object's own descriptor from leaking; release leaves other
        // empty, so its destructor closes nothing.
        close();
        m_fd = other.release();
    }
    return *this;
}

Socket Socket::tcp() {
    return Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

Socket Socket::udp() {
    return Socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

int Socket::release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

void Socket::close() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void Socket::closeAbortive() {
    if (m_fd >= 0) {
        // l_onoff 1 with l_linger 0 makes the close that follows send a reset and drop any unsent
        // data.
        linger option{};
        option.l_onoff = 1;
        option.l_linger = 0;
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
        close();
    }
}

bool parseIpv4(const char *text, in_addr &out) {
    return text != nullptr && ::inet_pton(AF_INET, text, &out) == 1;
}

std::string dottedAddress(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

sockaddr_in makeAddress(in_addr address, uint16_t port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr = address;
    // sin_port is in network byte order, so 6010 (0x177A) is stored as the bytes 0x17, 0x7A.
    result.sin_port = htons(port);
    return result;
}

sockaddr_in anyAddress(uint16_t port) {
    in_addr any{};
    any.s_addr = htonl(INADDR_ANY);
    return makeAddress(any, port);
}

bool setNonBlocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL, 0);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool setReuseAddress(int fd) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

int socketError() {
    return errno;
}

bool wouldBlock() {
    return errno == EWOULDBLOCK || errno == EAGAIN;
}

WaitResult waitFor(int fd, short events, int wakeFd, int timeoutMs) {
    pollfd fds[2] = {};
    nfds_t count = 0;
    if (wakeFd >= 0) {
        fds[count].fd = wakeFd;
        fds[count].events = POLLIN;
        ++count;
    }
    // The socket entry follows the wake entry when there is one, so its index is 0 or 1, and
    // fds[0] is the wake entry only when wakeFd >= 0.
    const nfds_t socketIndex = count;
    if (fd >= 0) {
        fds[count].fd = fd;
        fds[count].events = events;
        ++count;
    }
    for (;;) {
        const int n = ::poll(fds, count, timeoutMs);
        if (n < 0 && errno == EINTR) {
            continue; // the remaining time restarts; callers keep their own deadlines
        }
        if (n < 0) {
            return WaitResult::Failed;
        }
        if (n == 0) {
            return WaitResult::TimedOut;
        }
        // Checked before the socket, so an abort wins even when data is waiting as well.
        if (wakeFd >= 0 && (fds[0].revents & POLLIN) != 0) {
            return WaitResult::Woken;
        }
        if (fd >= 0 && fds[socketIndex].revents != 0) {
            return WaitResult::Ready;
        }
        // Events came only on a wake descriptor that was not readable (for example POLLERR), which
        // counts as a failure.
        return WaitResult::Failed;
    }
}

} // namespace r57::boardlink
