// Discovery against fake boards on loopback addresses, and broadcast listing
// inside a private pair of network namespaces. Every test here holds the
// lock for UDP port 6011, which all discoveries on the machine share.

#include "boardlink.h"
#include "discovery.h"
#include "fake_board.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace r57::boardlink::test {
namespace {

using namespace std::chrono_literals;

// Tests board discovery. A presence check sends a probe to one board's UDP port 6010 and waits for
// the same text back on the PC's port 6011, and a listing collects, separated by ';', the address
// of each board that answers. FakeResponder stands in for a board on its own 127.0.0.x address: it
// receives one probe on a thread and runs a script that answers through sendDatagram, from any
// source address the script picks. Most listing tests aim at that responder, while
// BroadcastListing sends a real broadcast between two network namespaces. kProbe is both the probe
// the board must receive and the answer it must send back.
constexpr char kProbe[] = "HELLODARO2011";

// Builds 127.0.0.host in network order; host 50 gives 127.0.0.50.
in_addr loopbackHost(uint32_t host) {
    in_addr address{};
    address.s_addr = htonl((127u << 24) | host);
    return address;
}

std::string dotted(in_addr address) {
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &address, text, sizeof text);
    return text;
}

// Binds from with port 0, so the receiver sees from as the source address, then sends one datagram
// to port 6011 of to and closes the socket.
void sendDatagram(in_addr from, in_addr to, const std::string &bytes) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = from;
    ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_addr = to;
    remote.sin_port = htons(6011);
    ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr *>(&remote),
             sizeof remote);
    ::close(fd);
}

// A board's discovery side on a loopback address of its own: waits for one
// probe (at most 10 s) and hands it to the script, which answers.
class FakeResponder {
public:
    using Script = std::function<void(in_addr self, in_addr pc)>;

    explicit FakeResponder(Script script) : m_script(std::move(script)) {
        for (uint32_t host = 50; host < 250 && m_fd < 0; ++host) {
            const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in local{};
            local.sin_family = AF_INET;
            local.sin_addr = loopbackHost(host);
            local.sin_port = htons(6010);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0) {
                m_fd = fd;
                m_address = local.sin_addr;
            } else {
                ::close(fd);
            }
        }
        m_thread = std::thread([this] { serve(); });
    }
    // Joins the thread before closing the socket it polls.
    ~FakeResponder() {
        finish();
        ::close(m_fd);
    }
    FakeResponder(const FakeResponder &) = delete;
    FakeResponder &operator=(const FakeResponder &) = delete;

    in_addr address() const { return m_address; }
    std::string text() const { return dotted(m_address); }
    // Waits until the responder has answered (or given up).
    void finish() {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    // Joins first, so m_probe is read only after serve has written it.
    std::string probe() {
        finish();
        return m_probe;
    }

private:
    void serve() {
        pollfd p{m_fd, POLLIN, 0};
        // Waits at most 10 s for one datagram; on timeout nothing is recorded and the script does
        // not run.
        if (::poll(&p, 1, 10000) <= 0) {
            return;
        }
        char buffer[64] = {};
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0,
                                     reinterpret_cast<sockaddr *>(&from), &length);
        // Empty or failed receives are ignored. Otherwise the script gets this responder's address
        // and the sender's, which is where the answer goes.
        if (n > 0) {
            m_probe.assign(buffer, static_cast<size_t>(n));
            m_script(m_address, from.sin_addr);
        }
    }

    Script m_script;
    // Stays -1 if no address in the range could be bound.
    int m_fd = -1;
    in_addr m_address{};
    std::string m_probe;
    std::thread m_thread;
};

class Discovery : public ::testing::Test {
protected:
    // Every Discovery test holds this lock for its whole run.
    PortLock m_lock{"udp6011"};
};

TEST_F(Discovery, PresentBoardAnswersAtOnce) {
    // The board answers the moment the probe arrives: the answer socket must
    // already be bound by then.
    for (int round = 0; round < 3; ++round) {
        FakeResponder board([](in_addr self, in_addr pc) { sendDatagram(self, pc, kProbe); });
        // Repeated, so each presence check must succeed after the one before it; the string family
        // follows.
        EXPECT_EQ(cmdGetBoardExistance_C(board.text().c_str()), 0) << round;
        // The board must have received exactly the probe text.
        EXPECT_EQ(board.probe(), kProbe);
    }
    FakeResponder board([](in_addr self, in_addr pc) { sendDatagram(self, pc, kProbe); });
    EXPECT_EQ(cmdGetBoardExistance(board.text()), 0);
}

TEST_F(Discovery, AbsentBoardOrWrongAnswersAreMinusOne) {
    FakeResponder board([](in_addr self, in_addr pc) {
        // A longer text and a mere prefix do not count as answers.
        sendDatagram(self, pc, "HELLODARO2011X");
        sendDatagram(self, pc, "HELLO");
        // The right text from somebody else is no answer of this board.
        sendDatagram(strangerAddress(self), pc, kProbe);
    });
    EXPECT_EQ(cmdGetBoardExistance_C(board.text().c_str()), -1);
    FakeResponder mute([](in_addr, in_addr) {});
    // A responder that stays silent also gives -1.
    EXPECT_EQ(cmdGetBoardExistance_C(mute.text().c_str()), -1);
}

// Another discovery holding the answer port for a moment only delays this one.
TEST_F(Discovery, AnswerPortHeldBrieflyElsewhereIsWaitedFor) {
    // Binds port 6011 on every local address and closes it after 500 ms on another thread; the
    // presence check must still get its answer.
    const int holder = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(6011);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr *>(&local), sizeof local), 0);
    std::thread release([holder] {
        std::this_thread::sleep_for(500ms);
        ::close(holder);
    });
    FakeResponder board([](in_addr self, in_addr pc) { sendDatagram(self, pc, kProbe); });
    EXPECT_EQ(cmdGetBoardExistance_C(board.text().c_str()), 0);
    release.join();
}

// Text that does not convert never turns into a broadcast probe.
TEST_F(Discovery, BadAddressTextFailsThePresenceTest) {
    // Includes the broadcast and the any addresses, which parse, along with empty, non-numeric,
    // short, out-of-range and null text.
    for (const char *address : {"", "board", "1.2.3", "300.1.1.1", "255.255.255.255", "0.0.0.0",
                                static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(cmdGetBoardExistance_C(address), -1) << (address ? address : "(null)");
    }
}

TEST_F(Discovery, TwoThreadsCheckingAtOnceBothSucceed) {
    std::atomic<int> found{0};
    const auto check = [&] {
        // Each thread makes its own responder, which takes the next free loopback address, so two
        // answers arrive at port 6011 close together and both checks must succeed.
        FakeResponder board([](in_addr self, in_addr pc) { sendDatagram(self, pc, kProbe); });
        if (cmdGetBoardExistance_C(board.text().c_str()) == 0) {
            ++found;
        }
    };
    std::thread first(check);
    std::thread second(check);
    first.join();
    second.join();
    EXPECT_EQ(found.load(), 2);
}

// Listing, aimed at a loopback responder instead of the broadcast address.
int listFrom(const FakeResponder &board, std::string &list, bool traceMatches = false) {
    const Tracer trace;
    // traceMatches chooses whether matching answers are traced; the return value is the number of
    // answers counted.
    return listBoards(board.address(), traceMatches, list, trace);
}

TEST_F(Discovery, ListingCollectsAnswersInArrivalOrder) {
    in_addr second{};
    FakeResponder board([&](in_addr self, in_addr pc) {
        second = strangerAddress(self);
        sendDatagram(self, pc, kProbe);
        std::this_thread::sleep_for(50ms);
        sendDatagram(second, pc, kProbe);
        std::this_thread::sleep_for(50ms);
        sendDatagram(self, pc, kProbe); // the same board twice counts twice
    });
    std::string list;
    TraceCapture trace;
    // With traceMatches true, each matching answer also gets an ":equal hoge" trace line.
    ASSERT_EQ(listFrom(board, list, true), 3);
    EXPECT_EQ(board.probe(), kProbe); // also waits until `second` is set
    // Each answer adds its address and ';' in arrival order: self, stranger, self.
    EXPECT_EQ(list, board.text() + ";" + dotted(second) + ";" + board.text() + ";");
    EXPECT_NE(trace.text().find(board.text() + ":equal hoge HELLODARO2011\n"), std::string::npos);
}

TEST_F(Discovery, ListingComparesEachDatagramsOwnText) {
    FakeResponder board([](in_addr self, in_addr pc) {
        sendDatagram(self, pc, "HELLODARO2011 and more");
        // It counts despite the bytes after the zero, so the comparison goes by the text up to the
        // first zero.
        sendDatagram(self, pc, std::string("HELLODARO2011\0junk", 18)); // counts
        sendDatagram(self, pc, "HELLO");
        sendDatagram(self, pc, kProbe); // after a longer datagram: counts
    });
    std::string list;
    TraceCapture trace;
    // Two of the four count: the zero-terminated one and the plain probe.
    ASSERT_EQ(listFrom(board, list), 2);
    EXPECT_EQ(list, board.text() + ";" + board.text() + ";");
    const std::string text = trace.text();
    // Mismatches are traced with the received text even when matches are not.
    EXPECT_NE(text.find(board.text() + ":not equal hoge HELLODARO2011 and more\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find(board.text() + ":not equal hoge HELLO\n"), std::string::npos);
    EXPECT_EQ(text.find(":equal hoge"), std::string::npos); // only the string family
}

TEST_F(Discovery, ListingStopsAtOneHundredBoards) {
    FakeResponder board([](in_addr self, in_addr pc) {
        // 101 answers, one more than the listing keeps.
        for (int i = 0; i < 101; ++i) {
            sendDatagram(self, pc, kProbe);
        }
    });
    std::string list;
    ASSERT_EQ(listFrom(board, list), 100);
    EXPECT_EQ(list.size(), 100 * (board.text().size() + 1));
    // The hundred entries plus a terminator fit within BOARDLINK_LIST_CAPACITY.
    EXPECT_LT(list.size() + 1, static_cast<size_t>(BOARDLINK_LIST_CAPACITY));
}

TEST_F(Discovery, ListingWithoutAnswersIsEmpty) {
    FakeResponder mute([](in_addr, in_addr) {});
    std::string list;
    // With no answers, the count is 0 and the list stays empty.
    EXPECT_EQ(listFrom(mute, list), 0);
    EXPECT_EQ(list, "");
}

// The broadcast itself, in a pair of network namespaces joined by a veth
// pair that this test makes and removes: nothing leaves the machine.
class NamespacePair {
public:
    NamespacePair() {
        // The names carry the process id, so separate test processes do not clash.
        const std::string id = std::to_string(::getpid());
        m_pc = "blpc" + id;
        m_board = "blbd" + id;
        const std::string pc = "ip -n " + m_pc + " ";
        const std::string board = "ip -n " + m_board + " ";
        m_ready = run("ip netns add " + m_pc) && run("ip netns add " + m_board) &&
                  run(pc + "link add veth0 type veth peer name veth1 netns " + m_board) &&
                  run(pc + "addr add 10.57.0.1/24 dev veth0") &&
                  run(board + "addr add 10.57.0.2/24 dev veth1") && run(pc + "link set veth0 up") &&
                  run(board + "link set veth1 up") &&
                  run(pc + "route add 255.255.255.255/32 dev veth0");
    }
    // Deletes both namespaces, whether or not setup got through.
    ~NamespacePair() {
        run("ip netns del " + m_pc);
        run("ip netns del " + m_board);
    }
    NamespacePair(const NamespacePair &) = delete;
    NamespacePair &operator=(const NamespacePair &) = delete;

    bool ready() const { return m_ready; }
    const std::string &pc() const { return m_pc; }
    const std::string &board() const { return m_board; }

    // Moves the calling thread (only) into the namespace.
    static bool enter(const std::string &name) {
        // setns with the file that ip netns add made under /run/netns affects only the calling
        // thread, which is why each side of the test runs on its own thread.
        const int fd = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
        const bool ok = fd >= 0 && ::setns(fd, CLONE_NEWNET) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        return ok;
    }

private:
    static bool run(const std::string &command) {
        // Output is discarded; success means the command exited with status 0.
        return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    }
    std::string m_pc;
    std::string m_board;
    bool m_ready = false;
};

TEST(BroadcastListing, FindsTheBoardOnAPrivateLink) {
    // Making namespaces needs root; without it the test is skipped rather than failed.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "broadcast listing needs root to make a private network namespace pair; "
                        "not tested";
    }
    NamespacePair net;
    if (!net.ready()) {
        GTEST_SKIP() << "cannot make network namespaces with a veth pair here; broadcast "
                        "listing not tested";
    }
    std::atomic<bool> stop{false};
    std::atomic<bool> boardWanted{false};
    std::atomic<bool> boardReady{false};
    std::atomic<int> answered{0};
    std::thread board([&] {
        if (!NamespacePair::enter(net.board())) {
            return;
        }
        // Waits up to 15 s for the PC side to ask for the board, so the first listing runs while
        // nothing is bound.
        for (int i = 0; i < 1500 && !boardWanted.load(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // Binds port 6010 on any address inside the board namespace.
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(6010);
        ::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        boardReady = true;
        // Serves until stop is set, polling in 100 ms steps at most 300 times.
        for (int i = 0; i < 300 && !stop.load(); ++i) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) {
                continue;
            }
            char buffer[64];
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr *>(&from), &length);
            // Answers only an exact 13-byte probe, sending to the sender's address but at port
            // 6011, where the PC listens.
            if (n == 13 && std::string(buffer, 13) == kProbe) {
                from.sin_port = htons(6011);
                ::sendto(fd, kProbe, 13, 0, reinterpret_cast<sockaddr *>(&from), sizeof from);
                ++answered;
            }
        }
        ::close(fd);
    });

    // -9 marks a count that no call has set.
    int emptyCount = -9, count = -9, stringCount = -9;
    char list[BOARDLINK_LIST_CAPACITY] = "untouched";
    int length = -1;
    std::string stringList;
    bool entered = false;
    std::thread pc([&] {
        if (!NamespacePair::enter(net.pc())) {
            return;
        }
        entered = true;
        emptyCount = cmdGetBoardList_C(list, &length); // the board is not up yet
        // With nothing bound, the listing leaves both list and length untouched.
        EXPECT_STREQ(list, "untouched");
        EXPECT_EQ(length, -1);
        boardWanted = true;
        // Waits up to 5 s for the board's socket.
        for (int i = 0; i < 500 && !boardReady.load(); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        // Both families broadcast in turn, and each draws one answer, so answered reaches 2.
        count = cmdGetBoardList_C(list, &length);
        stringCount = cmdGetBoardList(&stringList);
    });
    pc.join();
    // stop is set only after the PC side is done, so the board serves both listings.
    stop = true;
    board.join();
    ASSERT_TRUE(entered);
    EXPECT_EQ(emptyCount, 0);
    EXPECT_EQ(count, 1);
    // The only board's address with its ';' makes 10 characters.
    EXPECT_STREQ(list, "10.57.0.2;");
    EXPECT_EQ(length, 10);
    EXPECT_EQ(stringCount, 1);
    EXPECT_EQ(stringList, "10.57.0.2;");
    EXPECT_EQ(answered.load(), 2);
}

} // namespace
} // namespace r57::boardlink::test
