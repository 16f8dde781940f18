#pragma once

// One command exchange with a board: connect from the caller's local port to
// the board's port 60000, send one request, wait for the reply. Runs on the
// calling thread; several exchanges may run at once.

#include "board_reply.h"
#include "board_request.h"
#include "socket.h"
#include "tracer.h"

namespace r57::boardlink {

inline constexpr int kDefaultLocalPort = 60001;

// Ports outside 0 to 65535 become 60001; 0 lets the system pick.
int normalizeLocalPort(int localPort);

struct Exchange {
    Exchange() = default;
    Exchange(Exchange &&) = default;
    Exchange &operator=(Exchange &&) = delete;
    Exchange(const Exchange &) = delete;
    Exchange &operator=(const Exchange &) = delete;
    // Resets the connection so no TIME_WAIT entry keeps the local port.
    ~Exchange() { socket.closeAbortive(); }

    bool connected = false; // false: the operation returns -1
    BoardReply reply{};     // zero where nothing arrived
    int received = 0;
    Socket socket; // still open after the exchange (the capture reads its local port)
};

// wakeFd (or -1): when it becomes readable the connect or the reply wait ends
// at once, as if the board had not answered.
Exchange runCommandExchange(const char *address, int localPort, CommandCode code, int password,
                            const Tracer &trace, int wakeFd = -1);

} // namespace r57::boardlink
