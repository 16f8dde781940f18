// Capture and image reception against a fake board that connects back.

#include "boardlink.h"
#include "fake_board.h"
#include "listening_port.h"
#include "socket.h"
#include "stream_copy.h"

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace r57::boardlink::test {
namespace {

using namespace std::chrono_literals;

enum class Back {
    Stream,        // connect back and send the stream
    Never,         // never connect back
    Silent,        // connect back and send nothing until the PC gives up
    StrangerFirst, // a stranger connects first, then the board streams
};

Bytes payload(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

Bytes withHeader(const Bytes &image) {
    Bytes stream(15 + image.size(), 0xEE);
    std::copy(image.begin(), image.end(), stream.begin() + 15);
    return stream;
}

// A board that acknowledges the capture command (and answers status polls
// with the number of image pieces sent so far, times ten, as progress) and
// then connects back to the PC's command port as told.
class CaptureBoard {
public:
    explicit CaptureBoard(Back back, Bytes stream = {}, uint8_t ack = 6)
        : m_back(back), m_stream(std::move(stream)), m_ack(ack),
          m_board([this](BoardConnection &c) { serve(c); }) {}

    const std::string &address() const { return m_board.address(); }
    std::vector<size_t> pieces;
    int pauseMs = 0;
    // After each piece but the last, wait until a status poll has answered it.
    bool piecesWaitForPolls = false;
    bool waitForPcClose = false;
    std::atomic<bool> strangerWasClosed{false};
    std::atomic<bool> pollWaitTimedOut{false};
    // The port the command came from: where the PC listens for the image.
    std::atomic<uint16_t> pcPort{0};
    EventCount acknowledged; // after waitForPcClose, when set
    EventCount backConnected;
    EventCount piecesSent;
    EventCount statusPolls;

private:
    void serve(BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        if (!c.readRequest(request)) {
            return;
        }
        if (request[13] != 6) {
            c.send(reply({request[13], 0, 0x01, static_cast<uint8_t>(10 * piecesSent.value())}));
            statusPolls.add();
            return;
        }
        c.send(reply({6, m_ack}));
        if (waitForPcClose) {
            c.waitForPeerClose();
        }
        const uint16_t port = c.peerPort();
        pcPort = port;
        acknowledged.add();
        if (m_back == Back::Never) {
            return;
        }
        m_board.spawn([this, port] { connectAndSend(port); });
    }

    void connectAndSend(uint16_t port) {
        if (m_back == Back::StrangerFirst) {
            const int stranger = connectBack(strangerAddress(m_board.inAddress()), port);
            sendAll(stranger, Bytes(15000, 0x55));
            strangerWasClosed = waitForClose(stranger);
            ::close(stranger);
        }
        const int fd = connectBack(m_board.inAddress(), port);
        if (fd < 0) {
            return;
        }
        backConnected.add();
        if (m_back == Back::Silent) {
            waitForClose(fd);
        } else {
            sendAll(fd, m_stream, pieces, pauseMs, [this](size_t sent) {
                piecesSent.add();
                if (piecesWaitForPolls && !statusPolls.waitFor(static_cast<int>(sent))) {
                    pollWaitTimedOut = true;
                }
            });
        }
        ::close(fd);
    }

    Back m_back;
    Bytes m_stream;
    uint8_t m_ack;
    FakeBoard m_board;
};

struct CaptureCall {
    int result = 99;
    int ack = 99;
    char fileName[32] = "GBImage.png";
};

int capture(const std::string &address, int localPort, const std::string &folder,
            CaptureCall &call) {
    int folderCapacity = 256;
    int nameCapacity = 32;
    call.result = cmdMakeBoardCapture_C(address.c_str(), localPort, 0, folder.c_str(),
                                        &folderCapacity, call.fileName, &nameCapacity, &call.ack);
    return call.result;
}

// Calls the abort until it reached a running capture (at most 15 s).
int abortWhenRunning(int port) {
    for (int i = 0; i < 1500; ++i) {
        const int aborted = cmdAbortBoardCaptureReceive(port);
        if (aborted > 0) {
            return aborted;
        }
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

TEST(Capture, WritesTheStreamWithoutItsHeader) {
    const Bytes image = payload(100000);
    CaptureBoard board(Back::Stream, withHeader(image));
    ScratchFolder folder;
    TraceCapture trace;
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    const std::string text = trace.text();
    EXPECT_EQ(call.ack, 6);
    EXPECT_STREQ(call.fileName, "GBImage.png");
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
    EXPECT_NE(text.find("recv cmd:6\nrecv ack:6\n_res:0\nIP PORT : 127.0.0.1 "), std::string::npos)
        << text;
    EXPECT_NE(text.find("_fullpath:" + folder.path() + "GBImage.png\n"), std::string::npos);
    EXPECT_NE(text.find("Waiting for connection ...\nConnected from " + board.address() +
                        "\n---\ndatasocket_src _port:"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("read:1 readtotal:0\n"), std::string::npos);
    EXPECT_NE(text.find("readtotal:100015\n"), std::string::npos);
}

// The 15 header bytes are dropped even when they come in several pieces;
// later pieces are written whole.
TEST(Capture, HeaderSplitOverPiecesIsStillDropped) {
    const Bytes image = payload(9000);
    CaptureBoard board(Back::Stream, withHeader(image));
    board.pieces = {10, 4, 3, 4096};
    board.pauseMs = 150;
    ScratchFolder folder;
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
}

TEST(Capture, EmptyFileNameIsMadeFromTheTimeAndHandedBack) {
    const Bytes image = payload(5000);
    CaptureBoard board(Back::Stream, withHeader(image));
    ScratchFolder folder;
    CaptureCall call;
    call.fileName[0] = 0;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    const std::string name = call.fileName;
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{8}_\d{6}-1\.Jpg)"))) << name;
    EXPECT_EQ(readFile(folder.path() + name), image);
}

TEST(Capture, EmptyFolderMeansTheCurrentDirectory) {
    const Bytes image = payload(3000);
    CaptureBoard board(Back::Stream, withHeader(image));
    ScratchFolder folder;
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    TraceCapture trace;
    CaptureCall call;
    const int result = capture(board.address(), 0, "", call);
    std::filesystem::current_path(previous);
    ASSERT_EQ(result, 0);
    EXPECT_NE(trace.text().find("_fullpath:./GBImage.png\n"), std::string::npos);
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
}

TEST(Capture, ExistingFileIsReplacedNotAppended) {
    const Bytes image = payload(2000);
    CaptureBoard board(Back::Stream, withHeader(image));
    ScratchFolder folder;
    std::ofstream(folder.path() + "GBImage.png") << std::string(50000, 'x');
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
}

TEST(Capture, BoardThatConnectsAndClosesLeavesAnEmptyFile) {
    CaptureBoard board(Back::Stream, Bytes{});
    ScratchFolder folder;
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "GBImage.png"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() + "GBImage.png"), 0u);
}

TEST(Capture, NoBoardMeansMinusOneAndNothingElse) {
    ScratchFolder folder;
    CaptureCall call;
    call.fileName[0] = 0;
    char stranger[INET_ADDRSTRLEN] = {};
    const in_addr nobody = strangerAddress(in_addr{htonl(INADDR_LOOPBACK)});
    inet_ntop(AF_INET, &nobody, stranger, sizeof stranger);
    EXPECT_EQ(capture(stranger, 0, folder.path(), call), -1);
    EXPECT_EQ(call.ack, 99);
    EXPECT_EQ(call.fileName[0], 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// The listener on the command connection's own port works whichever side
// closed that connection first, and a second capture can follow at once.
class CaptureOnOnePort : public ::testing::TestWithParam<bool> {};

TEST_P(CaptureOnOnePort, WorksAfterEitherCloseOrderAndAgain) {
    const Bytes image = payload(20000);
    CaptureBoard board(Back::Stream, withHeader(image));
    board.waitForPcClose = !GetParam();
    ScratchFolder folder;
    const uint16_t port = freePort();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TraceCapture trace;
        CaptureCall call;
        ASSERT_EQ(capture(board.address(), port, folder.path(), call), 0);
        const std::string text = trace.text();
        EXPECT_EQ(text.find("bind error."), std::string::npos);
        EXPECT_NE(text.find("datasocket_src _port:" + std::to_string(port) + "\n"),
                  std::string::npos)
            << text;
        EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
    }
}

INSTANTIATE_TEST_SUITE_P(BothCloseOrders, CaptureOnOnePort, ::testing::Values(true, false),
                         [](const auto &param) {
                             return param.param ? "BoardClosesFirst" : "PcClosesFirst";
                         });

// Only the board the command went to may deliver the image.
TEST(Capture, ConnectionFromAnotherAddressIsClosedAndTheBoardStillServed) {
    const Bytes image = payload(7000);
    CaptureBoard board(Back::StrangerFirst, withHeader(image));
    ScratchFolder folder;
    TraceCapture trace;
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    EXPECT_TRUE(board.strangerWasClosed.load());
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
    EXPECT_NE(trace.text().find("Refused connection from 127.0."), std::string::npos);
}

// A full disk (/dev/full) and a missing folder: failures that say why in errno.
TEST(Capture, WriteErrorIsAFailure) {
    CaptureBoard board(Back::Stream, withHeader(payload(200000)));
    TraceCapture trace;
    CaptureCall call;
    std::strcpy(call.fileName, "full");
    errno = 0;
    EXPECT_EQ(capture(board.address(), 0, "/dev/", call), -3);
    EXPECT_EQ(errno, ENOSPC);
    EXPECT_NE(trace.text().find("file write failure.\n"), std::string::npos);
}

TEST(Capture, MissingFolderIsAFailure) {
    CaptureBoard board(Back::Stream, withHeader(payload(100)));
    ScratchFolder folder;
    TraceCapture trace;
    CaptureCall call;
    EXPECT_EQ(capture(board.address(), 0, folder.path() + "missing/", call), -3);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(trace.text().find("file open failure.\n"), std::string::npos);
}

// A peer that keeps sending is cut off at the limit, however it splits the
// stream, and the file holds no more than the limit.
TEST(Reception, StreamPastTheLimitIsCutOffWithEfbig) {
    for (const long long limit : {0LL, 4096LL, 10000LL}) {
        int fds[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        setNonBlocking(fds[0]);
        std::thread sender([fd = fds[1]] {
            const Bytes chunk(3000, 0x5A);
            // Far past any limit below; stops once the reader has gone.
            for (int i = 0; i < 100; ++i) {
                if (::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0) {
                    break;
                }
            }
            ::close(fd);
        });
        std::FILE *file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        StreamCopy copy;
        copy.limit = limit;
        copyStream(fds[0], file, -1, {}, copy);
        ::close(fds[0]);
        sender.join();
        EXPECT_EQ(copy.end, StreamEnd::WriteFailed) << limit;
        EXPECT_EQ(copy.error, EFBIG) << limit;
        std::fflush(file);
        EXPECT_LE(std::ftell(file), limit);
        EXPECT_GT(std::ftell(file) + kReceiveChunk, limit) << "cut off at the piece that passed it";
        std::fclose(file);
    }
}

TEST(Capture, RefusedCaptureStillListensAndGivesTheAcknowledge) {
    const Bytes image = payload(1000);
    CaptureBoard board(Back::Stream, withHeader(image), 21);
    ScratchFolder folder;
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), 0, folder.path(), call), 0);
    EXPECT_EQ(call.ack, 21);
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
}

// A capture on one thread and status polls on another at the same time: the
// board holds back each next piece of the image until a poll was answered,
// and each poll sees the progress of that moment.
TEST(Concurrency, CaptureAndStatusPollsAtOnce) {
    const Bytes image = payload(60000);
    CaptureBoard board(Back::Stream, withHeader(image));
    board.pieces = {5000, 5000, 5000, 5000, 5000, 5000};
    board.piecesWaitForPolls = true;
    ScratchFolder folder;
    CaptureCall call;
    std::thread captureThread([&] { capture(board.address(), 0, folder.path(), call); });
    for (int piece = 1; piece <= 6; ++piece) {
        SCOPED_TRACE("after piece " + std::to_string(piece));
        if (!board.piecesSent.waitFor(piece)) {
            ADD_FAILURE() << "the board sent no further piece";
            break;
        }
        int state = -1, detail = -1, flag6 = -1, flag7 = -1, progress = -1;
        EXPECT_EQ(cmdGetBoardStatus_C(board.address().c_str(), 0, 0, &state, &detail, &flag6,
                                      &flag7, &progress),
                  0);
        EXPECT_EQ(state, 1);
        EXPECT_EQ(progress, 10 * piece);
    }
    captureThread.join();
    EXPECT_FALSE(board.pollWaitTimedOut.load()) << "a poll was not answered during the capture";
    EXPECT_EQ(call.result, 0);
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
}

// Abandoning a capture: the port is free at once and the next capture on it
// works.
TEST(Abort, BoardThatNeverConnectsBack) {
    const uint16_t port = freePort();
    ScratchFolder folder;
    {
        CaptureBoard silent(Back::Never);
        CaptureCall call;
        std::thread captureThread([&] { capture(silent.address(), port, folder.path(), call); });
        ASSERT_TRUE(waitUntilListening(port));
        EXPECT_EQ(cmdAbortBoardCaptureReceive(port), 1);
        captureThread.join();
        EXPECT_EQ(call.result, -3);
        EXPECT_EQ(call.ack, 6);
        EXPECT_TRUE(portIsClear(port));
    }
    const Bytes image = payload(4000);
    CaptureBoard board(Back::Stream, withHeader(image));
    CaptureCall call;
    ASSERT_EQ(capture(board.address(), port, folder.path(), call), 0);
    EXPECT_EQ(readFile(folder.path() + "GBImage.png"), image);
}

TEST(Abort, PeerThatConnectsAndNeverSends) {
    const uint16_t port = freePort();
    ScratchFolder folder;
    CaptureBoard silent(Back::Silent);
    CaptureCall call;
    std::thread captureThread([&] { capture(silent.address(), port, folder.path(), call); });
    EXPECT_TRUE(silent.backConnected.waitFor(1));
    EXPECT_EQ(cmdAbortBoardCaptureReceive(port), 1);
    captureThread.join();
    EXPECT_EQ(call.result, -3);
    EXPECT_TRUE(portIsClear(port)) << "the abandoned connections still hold the port";
}

TEST(Abort, DuringTheWaitBeforeListening) {
    const uint16_t port = freePort();
    ScratchFolder folder;
    TraceCapture trace;
    std::promise<int> done;
    std::thread receiver([&] {
        char name[32] = "image.png";
        done.set_value(cmdMakeBoardCaptureReceive_C("127.0.0.1", 0, folder.path().c_str(), nullptr,
                                                    name, nullptr, port));
    });
    EXPECT_EQ(abortWhenRunning(port), 1);
    receiver.join();
    EXPECT_EQ(done.get_future().get(), -3);
    const std::string text = trace.text();
    EXPECT_NE(text.find("reception aborted.\n"), std::string::npos);
    EXPECT_EQ(text.find("Waiting for connection"), std::string::npos) << text;
}

// An abort issued while the capture call is just starting is not lost: the
// caller repeats it until the call has returned.
TEST(Abort, RacingTheStartOfTheCapture) {
    CaptureBoard silent(Back::Never);
    ScratchFolder folder;
    const uint16_t port = freePort();
    std::atomic<bool> finished{false};
    CaptureCall call;
    std::thread captureThread([&] {
        capture(silent.address(), port, folder.path(), call);
        finished = true;
    });
    int rounds = 0;
    while (!finished.load() && rounds++ < 3000) {
        cmdAbortBoardCaptureReceive(port);
        std::this_thread::sleep_for(5ms);
    }
    captureThread.join();
    EXPECT_TRUE(finished.load());
    EXPECT_NE(call.result, 0);
}

// When the caller's port was taken the reception listens where the system
// put the command connection; the caller's port still reaches it.
TEST(Abort, ByTheRequestedPortWhenTheSystemPickedAnother) {
    const r57::testing::ListeningPort holder;
    const int taken = holder.port();

    CaptureBoard silent(Back::Never);
    silent.waitForPcClose = true;
    ScratchFolder folder;
    TraceCapture trace;
    CaptureCall call;
    std::thread captureThread([&] { capture(silent.address(), taken, folder.path(), call); });
    // Once the PC has closed the command connection, only the reception can
    // listen on its port.
    EXPECT_TRUE(silent.acknowledged.waitFor(1));
    EXPECT_NE(silent.pcPort.load(), taken);
    EXPECT_TRUE(waitUntilListening(silent.pcPort.load()));
    EXPECT_EQ(cmdAbortBoardCaptureReceive(taken), 1);
    captureThread.join();
    EXPECT_EQ(call.result, -3);
    const std::string text = trace.text();
    EXPECT_NE(text.find("Waiting for connection ...\nreception aborted.\n"), std::string::npos)
        << text;
}

TEST(Abort, NothingRunningAbortsNothing) {
    EXPECT_EQ(cmdAbortBoardCaptureReceive(1), 0);
}

TEST(Reception, PortInUseFailsAtBind) {
    const r57::testing::ListeningPort holder;
    const int taken = holder.port();
    ScratchFolder folder;
    TraceCapture trace;
    char name[32] = "a.png";
    EXPECT_EQ(cmdMakeBoardCaptureReceive_C("127.0.0.1", 0, folder.path().c_str(), nullptr, name,
                                           nullptr, taken),
              -3);
    EXPECT_NE(trace.text().find("bind failure.\n"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "a.png"));
    // The string family creates the file first and fails at once.
    std::string fileName = "b.png";
    EXPECT_EQ(cmdMakeBoardCaptureReceive("127.0.0.1", 0, folder.path(), &fileName, taken), -3);
    EXPECT_TRUE(std::filesystem::exists(folder.path() + "b.png"));
}

TEST(StringFamily, CaptureHandsBackTheMadeName) {
    const Bytes image = payload(3000);
    CaptureBoard board(Back::Stream, withHeader(image));
    ScratchFolder folder;
    std::string name;
    ASSERT_EQ(cmdMakeBoardCapture(board.address(), 0, 0, folder.path(), &name), 0);
    EXPECT_TRUE(std::regex_match(name, std::regex(R"(\d{8}_\d{6}-1\.Jpg)"))) << name;
    EXPECT_EQ(readFile(folder.path() + name), image);
}

} // namespace
} // namespace r57::boardlink::test
