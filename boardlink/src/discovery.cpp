#include "discovery.h"

#include "deadline.h"
#include "discovery_answer.h"
#include "socket.h"

#include <cerrno>
#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>

namespace r57::boardlink {

namespace {

constexpr size_t kProbeLength = sizeof kDiscoveryProbe - 1;
constexpr int kBufferSize = 2048;
constexpr int kListWaitMs = 1000;
constexpr int kCheckWaitMs = 2600;
// Bounds listing even when datagrams that are not answers keep coming.
constexpr int kListLimitMs = 10000;
// How long another process's discovery may hold port 6011.
constexpr int kBindRetryMs = 3000;

std::mutex &discoveryMutex() {
    static std::mutex mutex;
    return mutex;
}

// The answer socket is bound before the probe leaves, so a quick board is
// not missed. Port 6011 may be held for a moment by a discovery of another
// process; binding is retried for a while before giving up. Returns an
// invalid socket when the port stays taken.
Socket bindAnswerSocket(bool &created) {
    Socket answers = Socket::udp();
    created = answers.valid();
    if (!created) {
        return answers;
    }
    const sockaddr_in local = anyAddress(kAnswerPort);
    const Deadline limit(kBindRetryMs);
    while (::bind(answers.fd(), reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        if (socketError() != EADDRINUSE || limit.passed()) {
            answers.close();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return answers;
}

// Only listing may broadcast; a check of one board sends without the
// broadcast permission, so the kernel refuses any broadcast destination.
bool sendProbe(in_addr target, bool broadcast) {
    Socket probe = Socket::udp();
    if (!probe.valid()) {
        return false;
    }
    if (broadcast) {
        const int on = 1;
        ::setsockopt(probe.fd(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    }
    const sockaddr_in remote = makeAddress(target, kProbePort);
    return ::sendto(probe.fd(), kDiscoveryProbe, kProbeLength, 0,
                    reinterpret_cast<const sockaddr *>(&remote),
                    sizeof remote) == static_cast<ssize_t>(kProbeLength);
}

struct Datagram {
    enum class Kind { None, Vanished, Arrived } kind = Kind::None;
    DiscoveryAnswer answer;
    in_addr sender{};
};

// Waits up to waitMs for one datagram.
Datagram nextDatagram(const Socket &answers, int waitMs) {
    Datagram datagram;
    if (waitFor(answers.fd(), POLLIN, -1, waitMs) != WaitResult::Ready) {
        return datagram;
    }
    char buffer[kBufferSize];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = ::recvfrom(answers.fd(), buffer, sizeof buffer, MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr *>(&from), &length);
    if (n < 0) {
        // A datagram that vanished (bad checksum) is no reason to stop.
        datagram.kind = wouldBlock() ? Datagram::Kind::Vanished : Datagram::Kind::None;
        return datagram;
    }
    datagram.kind = Datagram::Kind::Arrived;
    datagram.sender = from.sin_addr;
    datagram.answer = readDiscoveryAnswer(buffer, static_cast<size_t>(n));
    return datagram;
}

} // namespace

int listBoards(in_addr target, bool traceMatches, std::string &list, const Tracer &trace) {
    const std::lock_guard lock(discoveryMutex());
    bool created = false;
    const Socket answers = bindAnswerSocket(created);
    if (!created) {
        return -3;
    }
    if (!answers.valid()) {
        return 0; // port 6011 taken: no answer can arrive
    }
    sendProbe(target, true);
    const Deadline limit(kListLimitMs);
    int count = 0;
    while (count < kMaxBoards && !limit.passed()) {
        const Datagram datagram = nextDatagram(answers, limit.remaining(kListWaitMs));
        if (datagram.kind == Datagram::Kind::None) {
            break;
        }
        if (datagram.kind == Datagram::Kind::Vanished) {
            continue;
        }
        if (collectBoardAnswer(datagram.sender, datagram.answer, traceMatches, list, trace)) {
            ++count;
        }
    }
    return count;
}

int checkBoard(const char *address, const Tracer &) {
    in_addr board{};
    if (!parseIpv4(address, board) || board.s_addr == htonl(INADDR_ANY) ||
        board.s_addr == htonl(INADDR_BROADCAST)) {
        return -1;
    }
    const std::lock_guard lock(discoveryMutex());
    bool created = false;
    const Socket answers = bindAnswerSocket(created);
    if (!created) {
        return -3;
    }
    if (!answers.valid()) {
        return -1;
    }
    sendProbe(board, false);
    const Deadline limit(kCheckWaitMs);
    while (!limit.passed()) {
        const Datagram datagram = nextDatagram(answers, limit.remaining(kCheckWaitMs));
        if (datagram.kind == Datagram::Kind::None) {
            break;
        }
        if (isAnswerFromBoard(datagram.sender, datagram.answer, board)) {
            return 0;
        }
    }
    return -1;
}

} // namespace r57::boardlink
