/*
 * Carries out each board operation on top of runCommandExchange, one connection per call: the
 * reply is decoded by the board_reply helpers and traced, and -1 means the connection was not
 * made. capture and receive end in receiveCapture under a ReceptionRegistration, which ties the
 * call to a listening port so an abort naming that port can stop it. capture registers before
 * sending its command, publishes the acknowledge, then listens on the port its command socket
 * really used. No state outlives a call.
 */
#include "board_operations.h"

#include "command_exchange.h"
#include "reception_registration.h"

#include <arpa/inet.h>
#include <atomic>
#include <sys/socket.h>

namespace r57::boardlink {

int getModel(const char *address, int localPort, std::string &model, const Tracer &trace) {
    const Exchange exchange =
        runCommandExchange(address, localPort, CommandCode::ModelName, 0, trace);
    if (!exchange.connected) {
        return -1;
    }
    // Reply bytes that never arrived read as zero, so a board that stays silent gives an empty
    // name and still result 0.
    model = decodeModelName(exchange.reply);
    trace("recv %s\n", model.c_str());
    return 0;
}

// traceHex adds one extra trace line; nothing else changes.
int getStatus(const char *address, int localPort, int password, bool traceHex, BoardStatus &status,
              const Tracer &trace) {
    const Exchange exchange =
        runCommandExchange(address, localPort, CommandCode::Status, password, trace);
    if (!exchange.connected) {
        return -1;
    }
    status = decodeStatus(exchange.reply);
    // The raw status byte is traced as it came, beside the decoded fields.
    const int statusByte = replyStatusByte(exchange.reply);
    trace("recv cmd:%d\n", replyCommand(exchange.reply));
    trace("recv status:%d\n", statusByte);
    if (traceHex) {
        trace("recv status:%x\n", static_cast<unsigned>(statusByte));
    }
    trace("recv progress:%d\n", status.progress);
    return 0;
}

int getInfo(const char *address, int localPort, int password, BoardInfo &info,
            const Tracer &trace) {
    const Exchange exchange =
        runCommandExchange(address, localPort, CommandCode::Information, password, trace);
    if (!exchange.connected) {
        return -1;
    }
    info = decodeInfo(exchange.reply);
    trace("recv cmd:%d\n", replyCommand(exchange.reply));
    return 0;
}

int showPassword(const char *address, int localPort, const Tracer &trace) {
    const Exchange exchange =
        runCommandExchange(address, localPort, CommandCode::ShowPassword, 0, trace);
    // Only the connection matters here; the reply is not read.
    return exchange.connected ? 0 : -1;
}

int feed(const char *address, int localPort, int password, int *ack, const Tracer &trace) {
    const Exchange exchange =
        runCommandExchange(address, localPort, CommandCode::Feed, password, trace);
    if (!exchange.connected) {
        return -1;
    }
    trace("recv cmd:%d\n", replyCommand(exchange.reply));
    // With a null ack the acknowledge is neither stored nor traced.
    if (ack != nullptr) {
        *ack = replyAcknowledge(exchange.reply);
        trace("recv ack:%d\n", *ack);
    }
    return 0;
}

int cancel(const char *address, int localPort, int password, const Tracer &trace) {
    const Exchange exchange =
        runCommandExchange(address, localPort, CommandCode::Cancel, password, trace);
    if (!exchange.connected) {
        return -1;
    }
    trace("recv cmd:%d\n", replyCommand(exchange.reply));
    return 0;
}

int capture(const char *address, int localPort, int password, ReceptionRequest reception, int *ack,
            const std::function<void(const std::string &)> &nameMade, const Tracer &trace) {
    const int requestedPort = normalizeLocalPort(localPort);
    // Registered before the command goes out, under the caller's port, so an
    // abort is honoured from the start of the call.
    ReceptionRegistration registration(requestedPort);
    int listenPort = requestedPort;
    {
        // Passing the registration's wake descriptor lets an abort cut the exchange short, whether
        // the command is still going out or its reply is awaited.
        Exchange exchange = runCommandExchange(address, localPort, CommandCode::Capture, password,
                                               trace, registration.wakeFd());
        if (!exchange.connected) {
            return -1;
        }
        trace("recv cmd:%d\n", replyCommand(exchange.reply));
        trace("recv ack:%d\n", replyAcknowledge(exchange.reply));
        if (ack != nullptr) {
            // The caller reads it from another thread while this call blocks.
            std::atomic_ref<int>(*ack).store(replyAcknowledge(exchange.reply),
                                             std::memory_order_release);
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        // If binding the requested port failed, the system chose another one; getsockname recovers
        // it. For example, 60001 taken and 51234 picked means the reception listens on 51234. If
        // getsockname fails, the requested port is kept.
        const int result =
            ::getsockname(exchange.socket.fd(), reinterpret_cast<sockaddr *>(&local), &length);
        const uint32_t ip = ntohl(local.sin_addr.s_addr);
        trace("_res:%d\n", result);
        trace("IP PORT : %d.%d.%d.%d %d\n", static_cast<int>(ip >> 24),
              static_cast<int>((ip >> 16) & 0xFFu), static_cast<int>((ip >> 8) & 0xFFu),
              static_cast<int>(ip & 0xFFu), static_cast<int>(ntohs(local.sin_port)));
        if (result == 0) {
            listenPort = ntohs(local.sin_port);
        }
    } // the command connection is reset here, freeing its port at once
    // This is tested after the command socket is gone, so an abort that arrived during the
    // exchange ends the call before any listening starts.
    if (registration.aborted()) {
        trace("reception aborted.\n");
        return -3;
    }
    // The real port is added as well, so an abort naming either the requested port or the
    // system-picked one reaches this reception.
    registration.addPort(listenPort);
    reception.listenPort = listenPort;
    // Only a connection from this address is accepted.
    reception.boardAddress = address;
    // The name is made and handed back before receiving, so the caller knows the file name while
    // the call still blocks.
    if (reception.fileName.empty()) {
        reception.fileName = makeCaptureFileName();
        nameMade(reception.fileName);
    }
    return receiveCapture(reception, registration, trace);
}

int receive(ReceptionRequest reception, const std::function<void(const std::string &)> &nameMade,
            const Tracer &trace) {
    // Registered under the listening port alone, since there is no command step to interrupt.
    const ReceptionRegistration registration(reception.listenPort);
    if (reception.fileName.empty()) {
        reception.fileName = makeCaptureFileName();
        nameMade(reception.fileName);
    }
    return receiveCapture(reception, registration, trace);
}

} // namespace r57::boardlink
