// Command operations against a fake board on a loopback address.

#include "boardlink.h"
#include "fake_board.h"
#include "listening_port.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace r57::boardlink::test {
namespace {

using namespace std::chrono_literals;

// Drives each board command, in the C family (char buffers and int pointers) and the std::string
// family, against a FakeBoard on loopback that answers with scripted bytes. Each test then checks
// the request bytes the board got, the decoded outputs, the return code and the trace text.
// ScriptedBoard replays one fixed reply and records the request and the PC's port. Other tests
// give FakeBoard their own handler, which truncates, splits, withholds or echoes replies. Status
// fields start at 77, so a call that leaves its outputs alone can be told apart from one that
// writes zero. withoutWaitLines strips every "waitin recv" line, so full trace comparisons do not
// depend on how many of those lines were written.
std::string withoutWaitLines(std::string text) {
    const std::string line = "waitin recv\n";
    // The search restarts from the front after each erase, so adjacent copies are all removed; the
    // loop ends when find reports npos.
    for (size_t at; (at = text.find(line)) != std::string::npos;) {
        text.erase(at, line.size());
    }
    return text;
}

// Answers every command with the same reply and records the request and the
// PC's port.
class ScriptedBoard {
public:
    // The handler may run on another thread than the test, hence the mutex around the stored
    // request and the atomic port. The request is stored only when readRequest succeeds, but the
    // peer port is recorded and the answer sent either way; answer is captured by value, so every
    // connection gets the same bytes.
    explicit ScriptedBoard(Bytes answer)
        : board([this, answer](BoardConnection &c) {
              std::array<uint8_t, 15> request{};
              if (c.readRequest(request)) {
                  const std::lock_guard lock(m_mutex);
                  m_lastRequest = request;
              }
              peerPort = c.peerPort();
              c.send(answer);
          }) {}
    // Returns a copy under the lock, so the test never reads the array while the handler writes
    // it.
    std::array<uint8_t, 15> lastRequest() {
        const std::lock_guard lock(m_mutex);
        return m_lastRequest;
    }
    // Local port the PC's connection came from, as the board sees it; 0 until a connection
    // arrives.
    std::atomic<int> peerPort{0};

private:
    std::mutex m_mutex;
    std::array<uint8_t, 15> m_lastRequest{};

public:
    // Declared after the mutex, the stored request and peerPort, so it is built after them and
    // destroyed before them, while its handler may still touch them.
    FakeBoard board;
};

// Outputs of the status command; 77 marks a field that no call has written.
struct Status {
    int state = 77, detail = 77, flag6 = 77, flag7 = 77, progress = 77;
};

// Calls the C-family status command with the given local port and password, filling all five
// fields of s; the password defaults to 0.
int status(const std::string &address, int localPort, Status &s, int password = 0) {
    return cmdGetBoardStatus_C(address.c_str(), localPort, password, &s.state, &s.detail, &s.flag6,
                               &s.flag7, &s.progress);
}

TEST(CommandExchange, StatusRequestReplyAndTrace) {
    // As the decoding below bears out, the list fills the reply from byte 13: command 8, ack 0,
    // status byte 0x05 at 15 and progress 40 at 16.
    ScriptedBoard fake(reply({8, 0, 0x05, 40}));
    TraceCapture trace;
    Status s;
    // Password 0x1FE keeps only its low byte: request byte 14 is 0xFE, and byte 13 is the status
    // code 8.
    ASSERT_EQ(status(fake.board.address(), 0, s, 0x1FE), 0);
    const std::array<uint8_t, 15> expected = {'D', 'A', 'R', 'O', 0,    0, 0,   0,
                                              2,   0,   0,   0,   0x2E, 8, 0xFE};
    EXPECT_EQ(fake.lastRequest(), expected);
    // 0x05 is 0b101. State is the low two bits (1), detail is bits 2 to 5 (1), and flag6 and flag7
    // are bits 6 and 7 (both 0).
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.detail, 1);
    EXPECT_EQ(s.flag6, 0);
    EXPECT_EQ(s.flag7, 0);
    EXPECT_EQ(s.progress, 40);
    // The whole trace is compared. The two "recv status:5" lines are the status byte in decimal
    // and in hex, which coincide for 5.
    EXPECT_EQ(withoutWaitLines(trace.text()), "send _res:15\n"
                                              "send data2send:DARO\n"
                                              "send size data2send:15\n"
                                              "receive data complete.\n"
                                              "recv _res:32\n"
                                              "recv buf:DARO\n"
                                              "recv size buf:32\n"
                                              "recv cmd:8\n"
                                              "recv status:5\n"
                                              "recv status:5\n"
                                              "recv progress:40\n");
}

TEST(CommandExchange, EveryOperationSendsItsCodeAndDecodesItsFields) {
    // Fields after the ack are little-endian pairs: 0x34,0x12 gives 0x1234 = 4660, and 0xFF,0xFF
    // gives 65535, read unsigned.
    ScriptedBoard fake(reply({9, 6, 0x34, 0x12, 2, 0, 3, 0, 0xFF, 0xFF}));
    const std::string &address = fake.board.address();
    int v[4] = {};
    // Board info is command 9, sent with password 5 in byte 14; its four outputs are reply bytes
    // 15-16, 17-18, 19-20 and 21-22.
    ASSERT_EQ(cmdGetBoardInfo_C(address.c_str(), 0, 5, &v[0], &v[1], &v[2], &v[3]), 0);
    EXPECT_EQ(fake.lastRequest()[13], 9);
    EXPECT_EQ(fake.lastRequest()[14], 5);
    EXPECT_EQ(v[0], 4660);
    EXPECT_EQ(v[1], 2);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[3], 65535);

    int ack = 0;
    // Feed is command 3 and hands back reply byte 14 (6 here) as its ack.
    ASSERT_EQ(cmdMakeBoardFeed_C(address.c_str(), 0, 5, &ack), 0);
    EXPECT_EQ(fake.lastRequest()[13], 3);
    EXPECT_EQ(ack, 6);
    // The string-family feed takes no ack pointer but still sends code 3.
    ASSERT_EQ(cmdMakeBoardFeed(address, 0, 5), 0);
    EXPECT_EQ(fake.lastRequest()[13], 3);
    // Cancel is command 4 and carries the password in byte 14.
    ASSERT_EQ(cmdMakeBoardCancel_C(address.c_str(), 0, 5), 0);
    EXPECT_EQ(fake.lastRequest()[13], 4);
    EXPECT_EQ(fake.lastRequest()[14], 5);
    // Show password is command 1; it takes no password, so byte 14 goes out as 0.
    ASSERT_EQ(cmdMakeBoardShowPassword_C(address.c_str(), 0), 0);
    EXPECT_EQ(fake.lastRequest()[13], 1);
    EXPECT_EQ(fake.lastRequest()[14], 0);
    // String-family cancel and show password; only the last request, code 1, is checked.
    ASSERT_EQ(cmdMakeBoardCancel(address, 0, 5), 0);
    ASSERT_EQ(cmdMakeBoardShowPassword(address, 0), 0);
    EXPECT_EQ(fake.lastRequest()[13], 1);
}

TEST(CommandExchange, ShowPasswordTracesTheReplyAsText) {
    ScriptedBoard fake(reply({1}));
    TraceCapture trace;
    // Unlike status, this exchange traces the reply as text after "received data" and writes no
    // size, completion or decoded-field lines; the equality covers the whole trace.
    ASSERT_EQ(cmdMakeBoardShowPassword_C(fake.board.address().c_str(), 0), 0);
    EXPECT_EQ(withoutWaitLines(trace.text()), "send _res:15\n"
                                              "send data2send:DARO\n"
                                              "received data\n"
                                              "DARO\n"
                                              "recv _res:32\n"
                                              "recv buf:DARO\n");
}

TEST(CommandExchange, ModelNameInBothFamilies) {
    // Command 7 and ack 0, with the name then copied over reply bytes 15 onward.
    Bytes answer = reply({7, 0});
    const std::string name = "R-58SW";
    std::copy(name.begin(), name.end(), answer.begin() + 15);
    ScriptedBoard fake(answer);
    // Prefilled so that a call that wrote nothing would still read "untouched".
    char model[BOARDLINK_MODEL_CAPACITY] = "untouched";
    int length = -1;
    // The C family copies the name with a terminator and sets length to its character count, 6 for
    // "R-58SW".
    ASSERT_EQ(cmdGetBoardType_C(fake.board.address().c_str(), 0, model, &length), 0);
    EXPECT_EQ(fake.lastRequest()[13], 7);
    EXPECT_STREQ(model, "R-58SW");
    EXPECT_EQ(length, 6);
    std::string text = "untouched";
    ASSERT_EQ(cmdGetBoardType(fake.board.address(), 0, &text), 0);
    EXPECT_EQ(text, "R-58SW");
}

TEST(CommandExchange, LongestModelNameNeedsEighteenBytes) {
    Bytes answer = reply({7});
    // Bytes 15 to 31 of the 32-byte reply all become 'M': a 17-character name with no zero after
    // it in the reply.
    std::fill(answer.begin() + 15, answer.end(), 'M');
    ScriptedBoard fake(answer);
    // Four spare bytes of '#' past the capacity show whether anything is written beyond it.
    char model[BOARDLINK_MODEL_CAPACITY + 4];
    std::fill(std::begin(model), std::end(model), '#');
    int length = 0;
    ASSERT_EQ(cmdGetBoardType_C(fake.board.address().c_str(), 0, model, &length), 0);
    // The 17 characters plus the terminator the call appends are the eighteen bytes the name
    // needs.
    EXPECT_EQ(length, 17);
    EXPECT_EQ(std::string(model), std::string(17, 'M'));
    EXPECT_EQ(model[BOARDLINK_MODEL_CAPACITY], '#'); // nothing written past the capacity
}

TEST(CommandExchange, StringFamilyLeavesOutTheHexStatusLine) {
    // 0xFF sets every status bit: state 3, detail 15, both flags 1. Progress 0xC8 read as a signed
    // byte is -56.
    ScriptedBoard fake(reply({8, 0, 0xFF, 0xC8}));
    TraceCapture trace;
    Status s;
    ASSERT_EQ(cmdGetBoardStatus(fake.board.address(), 0, 0, &s.state, &s.detail, &s.flag6, &s.flag7,
                                &s.progress),
              0);
    EXPECT_EQ(s.state, 3);
    EXPECT_EQ(s.detail, 15);
    EXPECT_EQ(s.flag6, 1);
    EXPECT_EQ(s.flag7, 1);
    EXPECT_EQ(s.progress, -56);
    const std::string text = trace.text();
    // The string family traces the status as signed decimal (-1) and goes straight on to progress,
    // with no hex line.
    EXPECT_NE(text.find("recv status:-1\nrecv progress:-56\n"), std::string::npos) << text;
}

TEST(CommandExchange, HexStatusLineShowsTheSignedValue) {
    ScriptedBoard fake(reply({8, 0, 0xFF}));
    TraceCapture trace;
    Status s;
    ASSERT_EQ(status(fake.board.address(), 0, s), 0);
    // The C family adds the hex line, printing the sign-extended value of 0xFF as ffffffff.
    EXPECT_NE(trace.text().find("recv status:-1\nrecv status:ffffffff\n"), std::string::npos);
}

// Every truncated reply: the board sends a prefix and closes; bytes that did
// not arrive read as zero.
TEST(CommandExchange, EveryTruncatedReplyDecodesItsPrefix) {
    // Bytes 13 to 22 come from the list, and bytes 23 to 31 become 'a' to 'i' below, so no byte
    // from 15 on is zero and the model name grows with the prefix.
    Bytes full = reply({0x88, 0xFA, 0x9D, 0xC8, 0x21, 0x43, 0x65, 0x87, 0xA9, 0xCB});
    for (size_t i = 23; i < 32; ++i) {
        full[i] = 'a' + static_cast<uint8_t>(i - 23);
    }
    // Length of the prefix to send; atomic because the handler reads it while the loop sets it.
    std::atomic<size_t> length{0};
    FakeBoard board([&](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        // Sends only the first length bytes, then returns without answering further.
        c.send(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length.load())));
    });
    const std::string &address = board.address();
    // Expected byte at offset for an n-byte prefix: the real byte if it arrived, otherwise 0.
    const auto at = [&](size_t offset, size_t n) -> uint8_t {
        return offset < n ? full[offset] : 0;
    };
    // n runs from 0 to 32 inclusive. With n = 16, byte 15 (0x9D) arrives but byte 16 does not, so
    // state is 1, detail 7, flag7 1 and progress 0; every call must still return 0.
    for (size_t n = 0; n <= full.size(); ++n) {
        length = n;
        SCOPED_TRACE("prefix of " + std::to_string(n) + " bytes");
        Status s;
        ASSERT_EQ(status(address, 0, s), 0);
        EXPECT_EQ(s.state, at(15, n) & 3);
        EXPECT_EQ(s.detail, (at(15, n) >> 2) & 15);
        EXPECT_EQ(s.flag7, at(15, n) >> 7);
        EXPECT_EQ(s.progress, static_cast<int8_t>(at(16, n)));

        int v[4] = {-1, -1, -1, -1};
        ASSERT_EQ(cmdGetBoardInfo_C(address.c_str(), 0, 0, &v[0], &v[1], &v[2], &v[3]), 0);
        for (size_t k = 0; k < 4; ++k) {
            // Each field is the little-endian pair at 15+2k. With n = 16, v[0] is 0x9D = 157 and
            // the others are 0.
            EXPECT_EQ(v[k], at(15 + 2 * k, n) + 256 * at(16 + 2 * k, n));
        }

        int ack = 99;
        ASSERT_EQ(cmdMakeBoardFeed_C(address.c_str(), 0, 0, &ack), 0);
        // The ack is byte 14 read as signed: 0xFA gives -6 once at least 15 bytes have arrived.
        EXPECT_EQ(ack, static_cast<int8_t>(at(14, n)));

        char model[BOARDLINK_MODEL_CAPACITY] = "none";
        int modelLength = -1;
        ASSERT_EQ(cmdGetBoardType_C(address.c_str(), 0, model, &modelLength), 0);
        std::string expected;
        // Expected name: the bytes from 15 up to the prefix end or a zero; it is empty for n of 15
        // or less.
        for (size_t i = 15; i < n && full[i] != 0; ++i) {
            expected += static_cast<char>(full[i]);
        }
        // An empty name leaves both the buffer and the length as they were.
        if (expected.empty()) {
            EXPECT_STREQ(model, "none");
            EXPECT_EQ(modelLength, -1);
        } else {
            EXPECT_EQ(std::string(model), expected);
            EXPECT_EQ(modelLength, static_cast<int>(expected.size()));
        }
    }
}

// A reply in two pieces, the first of 14 bytes, is read whole.
TEST(CommandExchange, SplitReplyIsReadUntilTheFieldsAreIn) {
    Bytes named = reply({7});
    const std::string name = "R-57S";
    std::copy(name.begin(), name.end(), named.begin() + 15);
    // Status byte 0x06 decodes to state 2, detail 1; the second answer carries "R-57S" in bytes 15
    // to 19.
    const Bytes answers[2] = {reply({8, 0, 0x06, 55}), named};
    // Picks the answer; atomic because the handler reads it while the test sets it.
    std::atomic<int> which{0};
    FakeBoard board([&](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        // Pieces of 14, 1, 1 and 4 bytes put byte 14, the status byte 15 and bytes 16 to 19 after
        // the first piece, so the client must keep reading past 14 bytes.
        sendAll(c.fd(), answers[which.load()], {14, 1, 1, 4}, 250);
    });
    Status s;
    ASSERT_EQ(status(board.address(), 0, s), 0);
    EXPECT_EQ(s.state, 2);
    EXPECT_EQ(s.detail, 1);
    EXPECT_EQ(s.progress, 55);

    which = 1; // the name itself arrives in two pieces
    char model[BOARDLINK_MODEL_CAPACITY] = {};
    int length = 0;
    ASSERT_EQ(cmdGetBoardType_C(board.address().c_str(), 0, model, &length), 0);
    EXPECT_STREQ(model, "R-57S");
}

// A board that accepts and never answers costs the reply limit, not forever.
TEST(CommandExchange, SilentBoardEndsAtTheReplyLimitWithZeroOutputs) {
    // Reads the request, then holds the connection open without answering until the PC closes it.
    FakeBoard board([](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        c.waitForPeerClose();
    });
    TraceCapture trace;
    Status s;
    // The exchange still returns 0, and the outputs come out as zero rather than the 77 sentinels.
    ASSERT_EQ(status(board.address(), 0, s), 0);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.detail, 0);
    EXPECT_EQ(s.flag6, 0);
    EXPECT_EQ(s.flag7, 0);
    EXPECT_EQ(s.progress, 0);
    const std::string text = trace.text();
    EXPECT_NE(text.find("waitin recv\n"), std::string::npos);
    // The receive ends with error 0xb and a result of -1 instead of blocking.
    EXPECT_NE(text.find("receive data error : 0xb\nrecv _res:-1\n"), std::string::npos) << text;
}

TEST(CommandExchange, BoardThatClosesAtOnceGivesZeroOutputs) {
    // The handler does nothing, so the board neither reads nor answers.
    FakeBoard board([](BoardConnection &) {});
    TraceCapture trace;
    Status s;
    ASSERT_EQ(status(board.address(), 0, s), 0);
    EXPECT_EQ(s.state, 0);
    EXPECT_EQ(s.progress, 0);
    int ack = 5;
    ASSERT_EQ(cmdMakeBoardFeed_C(board.address().c_str(), 0, 0, &ack), 0);
    // A reply that never comes zeroes the ack too, overwriting the 5.
    EXPECT_EQ(ack, 0);
    EXPECT_NE(trace.text().find("receive data error : 0x"), std::string::npos);
}

// Text that is no dotted address, and an address where nothing listens.
TEST(CommandExchange, UnreachableOrBadAddressFailsWithOutputsUntouched) {
    char stranger[INET_ADDRSTRLEN] = {};
    // The first address is a dotted one where nothing listens. The rest are not a plain dotted
    // address: empty, a name, too few parts, a part above 255, a trailing space, and null.
    const in_addr nobody = strangerAddress(in_addr{htonl(INADDR_LOOPBACK)});
    inet_ntop(AF_INET, &nobody, stranger, sizeof stranger);
    for (const char *address : {static_cast<const char *>(stranger), "", "board", "1.2.3",
                                "256.1.1.1", "127.0.0.1 ", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(address != nullptr ? address : "(null)");
        Status s;
        // status() takes a std::string, so null becomes an empty string there; the C calls below
        // get the null pointer itself.
        EXPECT_EQ(status(address != nullptr ? address : std::string(), 0, s), -1);
        // -1 means no exchange happened, so the 77 sentinels stay.
        EXPECT_EQ(s.state, 77);
        EXPECT_EQ(s.progress, 77);
        int ack = 77;
        EXPECT_EQ(cmdMakeBoardFeed_C(address, 0, 0, &ack), -1);
        EXPECT_EQ(ack, 77);
        char model[BOARDLINK_MODEL_CAPACITY] = "untouched";
        int length = 77;
        EXPECT_EQ(cmdGetBoardType_C(address, 0, model, &length), -1);
        EXPECT_STREQ(model, "untouched");
        EXPECT_EQ(length, 77);
        EXPECT_EQ(cmdMakeBoardCancel_C(address, 0, 0), -1);
        EXPECT_EQ(cmdMakeBoardShowPassword_C(address, 0), -1);
    }
}

TEST(LocalPort, OutOfRangeMeansSixtyThousandOne) {
    // Holds the lock named tcp60001 for the whole test.
    const PortLock lock("tcp60001");
    ScriptedBoard fake(reply({8}));
    // Values below 0, exactly 65536, and far above: each must bind 60001, seen by the board as the
    // peer port, without a bind error.
    for (const int port : {-1, 65536, 1 << 20}) {
        SCOPED_TRACE(port);
        TraceCapture trace;
        Status s;
        ASSERT_EQ(status(fake.board.address(), port, s), 0);
        EXPECT_EQ(fake.peerPort.load(), 60001);
        EXPECT_EQ(trace.text().find("bind error."), std::string::npos);
    }
}

TEST(LocalPort, ZeroLetsTheSystemPick) {
    ScriptedBoard fake(reply({8}));
    TraceCapture trace;
    Status s;
    ASSERT_EQ(status(fake.board.address(), 0, s), 0);
    // Port 0 asks for no fixed port; the board still sees a real, nonzero peer port.
    EXPECT_NE(fake.peerPort.load(), 0);
    EXPECT_EQ(trace.text().find("bind error."), std::string::npos);
}

TEST(LocalPort, TakenPortIsTracedAndTheExchangeStillCompletes) {
    ScriptedBoard fake(reply({8, 0, 0x01, 10}));
    // Keeps a socket listening on some port, so the command's bind to that port fails.
    const r57::testing::ListeningPort holder;
    const int taken = holder.port();

    TraceCapture trace;
    Status s;
    ASSERT_EQ(status(fake.board.address(), taken, s), 0);
    // rfind from position 0 checks that the trace starts with the bind error, followed directly by
    // the send.
    EXPECT_EQ(trace.text().rfind("bind error.\nsend _res:15\n", 0), 0u) << trace.text();
    // After the failed bind, the connection goes out from another port and still completes.
    EXPECT_NE(fake.peerPort.load(), taken);
    EXPECT_EQ(s.state, 1);
    EXPECT_EQ(s.progress, 10);
}

// Polls every 500 ms from one local port to one board must go on working
// whichever side closes first (a TIME_WAIT entry on the PC would stop them).
class SamePortPolls : public ::testing::TestWithParam<bool> {};

TEST_P(SamePortPolls, KeepWorkingAndLeaveThePortClear) {
    const bool boardClosesFirst = GetParam();
    std::atomic<int> polls{0};
    std::atomic<int> fromPort{0};
    FakeBoard board([&](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        fromPort = c.peerPort();
        // The status byte alternates with the count of finished polls, and the count rises only
        // after the reply, so poll i expects state i % 2.
        c.send(reply({8, 0, static_cast<uint8_t>(polls.load() % 2), 20}));
        // With the parameter false, the board keeps its end open until the PC closes, so the PC
        // closes first.
        if (!boardClosesFirst) {
            c.waitForPeerClose();
        }
        ++polls;
    });
    // freePort supplies the one local port that all four polls bind.
    const uint16_t port = freePort();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        TraceCapture trace;
        Status s;
        ASSERT_EQ(status(board.address(), port, s), 0);
        EXPECT_EQ(trace.text().find("bind error."), std::string::npos);
        EXPECT_EQ(s.state, i % 2);
        EXPECT_EQ(s.progress, 20);
        // Every poll must come from that same port, so a port still held by the previous
        // connection would show here or as a bind error.
        EXPECT_EQ(fromPort.load(), port);
        std::this_thread::sleep_for(100ms);
    }
    EXPECT_TRUE(portIsClear(port)) << "a closed command connection still holds its port";
}

INSTANTIATE_TEST_SUITE_P(BothCloseOrders, SamePortPolls, ::testing::Values(true, false),
                         [](const auto &param) {
                             // Names the two instances after the side that closes first; true
                             // means the board.
                             return param.param ? "BoardClosesFirst" : "PcClosesFirst";
                         });

TEST(Concurrency, TwoThreadsPollingAtOnceBothComplete) {
    FakeBoard board([](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        // The password byte comes back as the progress, so each caller can
        // tell its own answers.
        c.send(reply({8, 0, 0x01, request[14]}));
    });
    std::atomic<int> good{0};
    // Each thread polls five times with its own password and counts only replies whose progress
    // equals it, so a crossed reply does not count.
    const auto poller = [&](int password) {
        for (int i = 0; i < 5; ++i) {
            Status s;
            if (status(board.address(), 0, s, password) == 0 && s.state == 1 &&
                s.progress == password) {
                ++good;
            }
        }
    };
    std::thread first(poller, 11);
    std::thread second(poller, 22);
    first.join();
    second.join();
    // 10 means all five polls of both threads got their own answers.
    EXPECT_EQ(good.load(), 10);
}

TEST(Environment, ProgramDataIsCopiedOrLeftAlone) {
    char out[64] = "untouched";
    ::unsetenv("PROGRAMDATA");
    // With PROGRAMDATA unset, the call still returns 0 and leaves out untouched.
    EXPECT_EQ(cmdGetBoardEnv(out), 0);
    EXPECT_STREQ(out, "untouched");
    ::setenv("PROGRAMDATA", "/srv/data", 1);
    // Once the variable is set, its value is copied into out.
    EXPECT_EQ(cmdGetBoardEnv(out), 0);
    EXPECT_STREQ(out, "/srv/data");
    ::unsetenv("PROGRAMDATA");
}

TEST(Environment, TraceCanBeSwitchedOff) {
    ScriptedBoard fake(reply({8}));
    ::setenv("BOARDLINK_TRACE", "0", 1);
    TraceCapture trace;
    Status s;
    EXPECT_EQ(status(fake.board.address(), 0, s), 0);
    ::unsetenv("BOARDLINK_TRACE");
    // With the trace switched off by "0", nothing at all is written.
    EXPECT_EQ(trace.text(), "");
}

} // namespace
} // namespace r57::boardlink::test
