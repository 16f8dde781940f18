/*
 * Makes one simulated board reachable on the LAN through a single thread. That thread polls an
 * eventfd for stop, a UDP discovery socket on the board's address, an optional wildcard UDP socket
 * for broadcast probes, the TCP command listener, and every open command connection. Discovery
 * probes are echoed to the sender's address on kAnswerPort. Each TCP connection carries one
 * 15-byte request, which goes through parseBoardRequest and BoardState::handle; the reply is sent
 * and the write side shut. An accepted capture hands the peer address to the ImageSender.
 * Connections end on close, error, a bad request, or when their phase deadline passes.
 */
#include "lan_side.h"

#include "board_request.h"
#include "net_util.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <net/if.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

namespace r57::boardsim {

namespace {

constexpr std::uint16_t kCommandPort = 60000;
constexpr std::uint16_t kDiscoveryPort = 6010;
constexpr std::uint16_t kAnswerPort = 6011;
constexpr char kProbe[] = "HELLODARO2011";
constexpr std::size_t kProbeLength = sizeof kProbe - 1;
constexpr std::size_t kMaxConnections = 64;
constexpr auto kRequestLimit = std::chrono::seconds(5); // to send the 15 bytes
constexpr auto kClosingLimit = std::chrono::seconds(2); // for the PC to close after the reply
constexpr auto kSilentLimit =
    std::chrono::seconds(30); // a silent board holds connections this long

// SO_REUSEADDR is set on every socket so that several simulated boards on one machine can bind the
// shared discovery port together.
void setReuseAddress(int fd) {
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
}

bool bindTo(int fd, in_addr address, std::uint16_t port) {
    const sockaddr_in a = makeAddress(address, port);
    return ::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
}

// Addresses are kept in network byte order. The set starts with the limited broadcast address and
// one fixed address, then adds each interface's IPv4 broadcast address. If getifaddrs fails, only
// the two starting entries remain.
std::set<std::uint32_t> localBroadcastAddresses() {
    std::set<std::uint32_t> result{htonl(INADDR_BROADCAST), htonl(0x7FFFFFFFu)};
    ifaddrs *list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (const ifaddrs *i = list; i != nullptr; i = i->ifa_next) {
            if ((i->ifa_flags & IFF_BROADCAST) != 0 && i->ifa_broadaddr != nullptr &&
                i->ifa_broadaddr->sa_family == AF_INET) {
                sockaddr_in a{};
                std::memcpy(&a, i->ifa_broadaddr, sizeof a);
                result.insert(a.sin_addr.s_addr);
            }
        }
        ::freeifaddrs(list);
    }
    return result;
}

} // namespace

// A connection is Reading until 15 bytes arrive, Closing after the reply, and Silent when the
// board gave no reply. deadline bounds the current phase, and done marks the connection for
// removal at the end of the loop in run.
struct LanSide::Connection {
    enum class Phase { Reading, Closing, Silent };
    UniqueFd fd;
    sockaddr_in peer{};
    std::vector<std::uint8_t> bytes;
    Phase phase = Phase::Reading;
    Clock::time_point deadline;
    bool done = false;
};

LanSide::LanSide(LanSettings settings, BoardState &state, const Logger &log,
                 std::shared_ptr<const std::vector<std::uint8_t>> image)
    : m_settings(settings), m_state(state), m_log(log),
      m_sender(state, log, settings.address, std::move(image)) {
}

LanSide::~LanSide() {
    stop();
}

// Sockets open in order: eventfd, TCP listener, own UDP socket, then the optional wildcard socket.
// The first three return an error text on failure. A wildcard failure is only logged, so the board
// still serves unicast probes. The thread starts only after every socket exists.
std::string LanSide::start() {
    const in_addr own = m_settings.address;
    m_wake.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!m_wake.valid()) {
        return "eventfd: " + errnoText(errno);
    }
    // TCP first: a second board on the same address fails here, clearly.
    m_listener.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    setReuseAddress(m_listener.get());
    if (!bindTo(m_listener.get(), own, kCommandPort) || ::listen(m_listener.get(), 16) != 0) {
        return "cannot listen on " + dotted(own) + ":" + std::to_string(kCommandPort) + ": " +
               errnoText(errno);
    }
    // Both UDP sockets share port 6010 with other boards of this machine.
    m_udpOwn.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    setReuseAddress(m_udpOwn.get());
    if (!bindTo(m_udpOwn.get(), own, kDiscoveryPort)) {
        return "cannot bind " + dotted(own) + ":" + std::to_string(kDiscoveryPort) + ": " +
               errnoText(errno);
    }
    if (m_settings.broadcast) {
        m_udpAny.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        setReuseAddress(m_udpAny.get());
        const int one = 1;
        ::setsockopt(m_udpAny.get(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
        if (!bindTo(m_udpAny.get(), in_addr{htonl(INADDR_ANY)}, kDiscoveryPort)) {
            m_log.error("broadcast probes not heard (cannot bind 0.0.0.0:" +
                        std::to_string(kDiscoveryPort) + ": " + errnoText(errno) + ")");
            m_udpAny.reset();
        }
        m_broadcastAddresses = localBroadcastAddresses();
    }
    m_thread = std::thread([this] { run(); });
    m_log.info("serving " + m_state.behaviour().model + " on " + dotted(own));
    return {};
}

// m_stopped makes a second call, such as from the destructor, do nothing. The state shuts down
// first so the sender's waits end. The eventfd write then wakes poll. The sender is joined after
// the run thread because only run starts new transfers.
void LanSide::stop() {
    if (m_stopped) {
        return;
    }
    m_stopped = true;
    m_state.shutdown();
    if (m_wake.valid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_wake.get(), &one, sizeof one);
    }
    if (m_thread.joinable()) {
        m_thread.join();
    }
    m_sender.join();
    m_connections.clear();
}

void LanSide::run() {
    // fds layout: 0 wake, 1 own UDP, 2 wildcard, 3 listener, and from 4 onward one entry per
    // connection in the same order as polled.
    std::vector<pollfd> fds;
    std::vector<Connection *> polled;
    for (;;) {
        fds.clear();
        polled.clear();
        fds.push_back({m_wake.get(), POLLIN, 0});
        fds.push_back({m_udpOwn.get(), POLLIN, 0});
        fds.push_back({m_udpAny.get(), POLLIN, 0}); // -1 is skipped by poll
        fds.push_back({m_listener.get(), POLLIN, 0});
        // The loop wakes at least once a second, and earlier for the nearest connection deadline.
        auto wakeAt = Clock::now() + std::chrono::seconds(1);
        for (Connection &c : m_connections) {
            fds.push_back({c.fd.get(), POLLIN, 0});
            polled.push_back(&c);
            wakeAt = std::min(wakeAt, c.deadline);
        }
        // Rounding up keeps poll from waking just before a deadline and spinning; a negative wait
        // becomes 0.
        const auto timeout =
            std::chrono::ceil<std::chrono::milliseconds>(wakeAt - Clock::now()).count();
        const int ready =
            ::poll(fds.data(), fds.size(), static_cast<int>(std::max<long>(timeout, 0)));
        // An interrupted poll just loops; any other poll error stops this side and marks it
        // failed.
        if (ready < 0 && errno != EINTR) {
            m_log.error("poll: " + errnoText(errno));
            m_failed = true;
            return;
        }
        if (ready > 0) {
            // Any event on the eventfd ends the thread; stop then clears the connections.
            if (fds[0].revents != 0) {
                return;
            }
            if (fds[1].revents != 0) {
                serveDatagrams(m_udpOwn.get(), false);
            }
            if (fds[2].revents != 0) {
                serveDatagrams(m_udpAny.get(), true);
            }
            // Connections are served before new ones are accepted, so the indices into polled
            // still match the fds built this round.
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (fds[4 + i].revents != 0) {
                    serveConnection(*polled[i]);
                }
            }
            if (fds[3].revents != 0) {
                acceptConnections();
            }
        }
        const auto now = Clock::now();
        // Deadlines are checked after serving, so a connection that was just answered is judged by
        // its fresh Closing or Silent deadline.
        for (Connection &c : m_connections) {
            if (now >= c.deadline) {
                if (c.phase == Connection::Phase::Reading) {
                    m_log.info("no complete request from " + endpoint(c.peer) + "; closing");
                }
                c.done = true;
            }
        }
        // Removing a connection closes its socket through its UniqueFd.
        m_connections.remove_if([](const Connection &c) { return c.done; });
    }
}

void LanSide::serveDatagrams(int fd, bool wildcard) {
    // At most 32 datagrams are handled per wakeup, so a flood on one socket cannot hold the loop
    // forever.
    for (int i = 0; i < 32; ++i) {
        char buffer[2048];
        sockaddr_in from{};
        iovec io{buffer, sizeof buffer};
        // With IP_PKTINFO enabled on the wildcard socket, this control buffer receives each
        // datagram's destination address.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
        msghdr message{};
        message.msg_name = &from;
        message.msg_namelen = sizeof from;
        message.msg_iov = &io;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t n = ::recvmsg(fd, &message, MSG_DONTWAIT);
        // recvmsg fails with EAGAIN once the socket is drained, which ends the batch.
        if (n < 0) {
            return;
        }
        if (wildcard) {
            // The wildcard socket also sees unicast probes to addresses where no
            // board listens; only broadcasts are ours to answer.
            bool broadcast = false;
            for (cmsghdr *c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(c), sizeof info);
                    // Only the destination address matters here: it must be one of the known
                    // broadcast addresses.
                    broadcast = m_broadcastAddresses.count(info.ipi_addr.s_addr) != 0;
                }
            }
            if (!broadcast) {
                continue;
            }
        }
        // The probe's text ends at its first zero byte.
        const std::size_t length = ::strnlen(buffer, static_cast<std::size_t>(n));
        if (length != kProbeLength || std::memcmp(buffer, kProbe, kProbeLength) != 0) {
            m_log.info("ignored a datagram from " + endpoint(from));
            continue;
        }
        if (!m_state.answering()) {
            m_log.info("silent: probe from " + endpoint(from) + " not answered");
            continue;
        }
        const sockaddr_in to = makeAddress(from.sin_addr, kAnswerPort);
        // The answer always leaves from the own-address socket, so even a broadcast probe is
        // answered from the board's address.
        if (::sendto(m_udpOwn.get(), kProbe, kProbeLength, MSG_NOSIGNAL,
                     reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0) {
            m_log.error("discovery answer to " + endpoint(to) + ": " + errnoText(errno));
        } else {
            m_log.info(std::string("answered ") + (wildcard ? "broadcast " : "") + "probe from " +
                       endpoint(from));
        }
    }
}

void LanSide::acceptConnections() {
    // Up to 16 connections are accepted per wakeup; the rest wait for the next poll round.
    for (int i = 0; i < 16; ++i) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        const int fd = ::accept4(m_listener.get(), reinterpret_cast<sockaddr *>(&peer), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        // Over the limit, the connection is accepted only so it can be closed at once.
        if (m_connections.size() >= kMaxConnections) {
            ::close(fd);
            m_log.error("too many open command connections; refused " + endpoint(peer));
            continue;
        }
        Connection &c = m_connections.emplace_back();
        c.fd.reset(fd);
        c.peer = peer;
        // The PC has kRequestLimit to deliver the whole 15-byte request.
        c.deadline = Clock::now() + kRequestLimit;
    }
}

void LanSide::serveConnection(Connection &c) {
    std::uint8_t buffer[256];
    const ssize_t n = ::recv(c.fd.get(), buffer, sizeof buffer, MSG_DONTWAIT);
    // A wakeup with nothing to read changes nothing.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
        return;
    }
    // A zero return means the PC closed its side; either way the connection is finished.
    if (n <= 0) {
        if (c.phase == Connection::Phase::Reading && !c.bytes.empty()) {
            m_log.info("short request (" + std::to_string(c.bytes.size()) + " bytes) from " +
                       endpoint(c.peer));
        }
        c.done = true;
        return;
    }
    // In the Closing and Silent phases, incoming data is still read so the socket drains until the
    // PC closes.
    if (c.phase != Connection::Phase::Reading) {
        return; // anything after the request is ignored
    }
    c.bytes.insert(c.bytes.end(), buffer, buffer + n);
    // Bytes past the first 15 are ignored by the parser.
    if (c.bytes.size() >= kRequestSize) {
        answer(c);
    }
}

void LanSide::answer(Connection &c) {
    const ParsedRequest parsed = parseBoardRequest(c.bytes);
    if (parsed.error != RequestError::None) {
        m_log.info(std::string("dropped a request from ") + endpoint(c.peer) + ": " +
                   describe(parsed.error));
        c.done = true;
        return;
    }
    const BoardRequest &request = parsed.request;
    const CommandOutcome outcome = m_state.handle(request);
    if (!outcome.reply) {
        m_log.info("silent: command " + std::to_string(request.code) + " from " + endpoint(c.peer) +
                   " not answered");
        // With no reply, the connection is held open unanswered for kSilentLimit.
        c.phase = Connection::Phase::Silent;
        c.deadline = Clock::now() + kSilentLimit;
        return;
    }
    const BoardReply &reply = *outcome.reply;
    // A failed send is only logged; the connection still moves to Closing.
    if (::send(c.fd.get(), reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0) {
        m_log.info("reply to " + endpoint(c.peer) + " failed: " + errnoText(errno));
    }
    ::shutdown(c.fd.get(), SHUT_WR);
    c.phase = Connection::Phase::Closing;
    c.deadline = Clock::now() + kClosingLimit;
    m_log.info("command " + std::to_string(request.code) + " password " +
               std::to_string(request.password) + " from " + endpoint(c.peer) +
               ": reply byte14=" + std::to_string(reply[14]) +
               " byte15=" + std::to_string(reply[15]) + " byte16=" + std::to_string(reply[16]));
    if (outcome.showPassword) {
        const auto &password = m_state.behaviour().password;
        m_log.info("display shows the password: " +
                   (password ? std::to_string(*password) : std::string("(none set)")));
    }
    // c.peer is the PC's address and port of this command connection, which is where the sender
    // connects back.
    if (outcome.capture) {
        m_sender.start(*outcome.capture, c.peer);
    }
}

} // namespace r57::boardsim
