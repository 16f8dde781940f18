/*
 * Holds a TCP port the system chose by keeping a listening socket open for the object's whole
 * life.
 */
#include "listening_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace r57::testing {

ListeningPort::ListeningPort() {
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A zeroed address means any address, and port 0 lets the system choose; getsockname then
    // reports the port it chose.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    socklen_t length = sizeof local;
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0 ||
        ::listen(m_fd, 1) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length) != 0) {
        // errno is saved first, since close could change it before the exception is built.
        const int error = errno;
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        throw std::system_error(error, std::generic_category(), "cannot hold a listening port");
    }
    m_port = ntohs(local.sin_port);
}

ListeningPort::~ListeningPort() {
    ::close(m_fd);
}

} // namespace r57::testing
