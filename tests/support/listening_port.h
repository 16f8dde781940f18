#pragma once
// A TCP port held by a listening socket on every address, so that a test can
// show what happens when the port it asks for is taken.
#include <cstdint>

namespace r57::testing {

class ListeningPort {
public:
    // A port the system picks. Throws when no socket can listen.
    ListeningPort();
    ~ListeningPort();
    ListeningPort(const ListeningPort &) = delete;
    ListeningPort &operator=(const ListeningPort &) = delete;

    std::uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    std::uint16_t m_port = 0;
};

} // namespace r57::testing
