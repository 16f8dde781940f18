/*
 * Runs one request/reply round with a board over TCP. runCommandExchange binds the caller's local
 * port, connects with a bounded non-blocking connect, sends the built request, then gathers reply
 * bytes until replyComplete says the command's fields are in. Every wait polls both the socket and
 * the optional wake descriptor, so another thread can cut the exchange short. Failures show as
 * connected false or a short reply in the returned Exchange. Trace lines report each step, and
 * show-password traces a slightly different set.
 */
#include "command_exchange.h"

#include "boardlink.h"
#include "deadline.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace r57::boardlink {

namespace {

const char *asText(const uint8_t *bytes) {
    return reinterpret_cast<const char *>(bytes);
}

// A connect that completes at once succeeds. Otherwise the function waits for writability and then
// reads SO_ERROR, because a refused connection also makes the socket writable.
bool connectWithin(const Socket &socket, const sockaddr_in &remote, int wakeFd) {
    if (!setNonBlocking(socket.fd())) {
        return false;
    }
    if (::connect(socket.fd(), reinterpret_cast<const sockaddr *>(&remote), sizeof remote) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    if (waitFor(socket.fd(), POLLOUT, wakeFd, BOARDLINK_CONNECT_TIMEOUT_MS) != WaitResult::Ready) {
        return false;
    }
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

// Sends the whole request; returns the number sent, or -1.
int sendRequest(const Socket &socket, const BoardRequest &request, int wakeFd) {
    // The whole send shares one reply-timeout deadline, and each wait is capped at 200 ms before
    // the send is retried.
    Deadline deadline(BOARDLINK_REPLY_TIMEOUT_MS);
    size_t sent = 0;
    while (sent < request.size()) {
        const ssize_t n =
            ::send(socket.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && wouldBlock() && !deadline.passed() &&
                   waitFor(socket.fd(), POLLOUT, wakeFd, deadline.remaining(200)) !=
                       WaitResult::Woken) {
            continue;
        } else {
            return -1;
        }
    }
    return static_cast<int>(sent);
}

} // namespace

int normalizeLocalPort(int localPort) {
    // Example: -5 or 70000 become 60001, while 0 and 65535 pass through.
    return localPort < 0 || localPort > 65535 ? kDefaultLocalPort : localPort;
}

Exchange runCommandExchange(const char *address, int localPort, CommandCode code, int password,
                            const Tracer &trace, int wakeFd) {
    const bool showPassword = code == CommandCode::ShowPassword;
    Exchange exchange;
    exchange.socket = Socket::tcp();
    if (!exchange.socket.valid()) {
        return exchange;
    }
    const int fd = exchange.socket.fd();
    // Reuse lets the port be bound while an earlier connection of it lingers.
    setReuseAddress(fd);
    const sockaddr_in local = anyAddress(static_cast<uint16_t>(normalizeLocalPort(localPort)));
    // A failed bind is only traced; the connect then uses a port the system picks.
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        trace("bind error.\n");
    }
    in_addr board{};
    // An address that does not parse, or a connect that fails, times out or is woken, closes the
    // socket and returns with connected false.
    if (!parseIpv4(address, board) ||
        !connectWithin(exchange.socket, makeAddress(board, kBoardCommandPort), wakeFd)) {
        exchange.socket.close();
        return exchange;
    }
    exchange.connected = true;

    const BoardRequest request = buildRequest(code, password);
    // The send result is only traced. Even after a failed send, the reply wait runs and ends on
    // the error or the deadline.
    const int sendResult = sendRequest(exchange.socket, request, wakeFd);
    trace("send _res:%d\n", sendResult);
    trace("send data2send:%.15s\n", asText(request.data()));
    if (!showPassword) {
        trace("send size data2send:%d\n", kRequestSize);
    }

    // Receive until the bytes this command reads are in, the board closes,
    // an error comes, or the reply limit passes.
    BoardReply &reply = exchange.reply;
    Deadline deadline(BOARDLINK_REPLY_TIMEOUT_MS);
    int lastResult = 0;
    int lastError = 0;
    bool complete = false;
    for (;;) {
        // Each recv appends after the bytes already held. Every command is complete by 32 bytes,
        // so the requested length never drops to zero.
        const ssize_t n = ::recv(fd, reply.data() + exchange.received,
                                 reply.size() - static_cast<size_t>(exchange.received), 0);
        if (n > 0) {
            exchange.received += static_cast<int>(n);
            lastResult = static_cast<int>(n);
            if (replyComplete(code, reply, exchange.received)) {
                complete = true;
                break;
            }
            continue;
        }
        // The board closing counts as complete if any byte came, even fewer than the command
        // reads; the missing bytes then read as zero.
        if (n == 0) {
            lastResult = 0;
            complete = exchange.received > 0;
            break;
        }
        lastResult = -1;
        lastError = socketError();
        // A real socket error, or a passed deadline with no data waiting, ends the loop with
        // lastError set.
        if (!wouldBlock() || deadline.passed()) {
            break;
        }
        trace("waitin recv\n");
        const WaitResult waited = waitFor(fd, POLLIN, wakeFd, deadline.remaining(200));
        // A wake is reported as ECANCELED. A poll timeout loops back to recv, whose next
        // would-block hits the deadline check.
        if (waited == WaitResult::Woken || waited == WaitResult::Failed) {
            lastError = waited == WaitResult::Woken ? ECANCELED : socketError();
            break;
        }
    }

    if (showPassword) {
        if (complete) {
            trace("received data\n");
            trace("%.32s\n", asText(reply.data()));
        } else {
            trace("error : 0x%x\n", static_cast<unsigned>(lastError));
        }
    } else if (complete) {
        trace("receive data complete.\n");
    } else {
        trace("receive data error : 0x%x\n", static_cast<unsigned>(lastError));
    }
    // The trace shows the byte total, or the last recv result when nothing came: 0 for a close, -1
    // for an error.
    trace("recv _res:%d\n", exchange.received > 0 ? exchange.received : lastResult);
    trace("recv buf:%.32s\n", asText(reply.data()));
    if (!showPassword) {
        trace("recv size buf:%d\n", kReplySize);
    }
    return exchange;
}

} // namespace r57::boardlink
