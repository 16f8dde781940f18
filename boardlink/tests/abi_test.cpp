// The library as a caller sees it: the public header and libboardlink.so,
// nothing of the core.

#include "boardlink.h"
#include "fake_board.h"

#include <algorithm>
#include <cstdio>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace r57::boardlink::test {
namespace {

using namespace std::chrono_literals;

// Lists the dynamic symbols defined in the built library with nm and requires exactly the
// twenty-two names below. Any internal symbol that becomes visible, or an export that goes
// missing, makes the test fail.
TEST(Abi, OnlyTheCommandFunctionsAreExported) {
    const std::string command = std::string("nm -D --defined-only '") + BOARDLINK_SO_PATH + "'";
    FILE *pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::set<std::string> names;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        // Each nm line holds an address, a type letter and a name. A line with fewer fields leaves
        // name empty and is skipped.
        fields >> address >> type >> name;
        if (!name.empty()) {
            names.insert(name);
        }
    }
    // A nonzero status means nm failed, so the test stops here instead of comparing an empty set.
    ASSERT_EQ(::pclose(pipe), 0);
    const std::set<std::string> expected = {"cmdGetBoardList",
                                            "cmdGetBoardList_C",
                                            "cmdGetBoardExistance",
                                            "cmdGetBoardExistance_C",
                                            "cmdGetBoardType",
                                            "cmdGetBoardType_C",
                                            "cmdGetBoardStatus",
                                            "cmdGetBoardStatus_C",
                                            "cmdGetBoardInfo",
                                            "cmdGetBoardInfo_C",
                                            "cmdMakeBoardShowPassword",
                                            "cmdMakeBoardShowPassword_C",
                                            "cmdMakeBoardFeed",
                                            "cmdMakeBoardFeed_C",
                                            "cmdMakeBoardCancel",
                                            "cmdMakeBoardCancel_C",
                                            "cmdMakeBoardCapture",
                                            "cmdMakeBoardCapture_C",
                                            "cmdMakeBoardCaptureReceive",
                                            "cmdMakeBoardCaptureReceive_C",
                                            "cmdGetBoardEnv",
                                            "cmdAbortBoardCaptureReceive"};
    EXPECT_EQ(names, expected);
}

TEST(Abi, StatusAndModelThroughTheSharedLibrary) {
    // The fake board passes byte 13 of each request as the first value to reply. When that byte is
    // 7, it also puts the zero-ended text R-57 into bytes 15 to 19 of the answer.
    FakeBoard board([](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        Bytes answer = reply({request[13], 6, 0x09, 75});
        if (request[13] == 7) {
            answer[15] = 'R';
            answer[16] = '-';
            answer[17] = '5';
            answer[18] = '7';
            answer[19] = 0;
        }
        c.send(answer);
    });
    int state = -1, detail = -1, flag6 = -1, flag7 = -1, progress = -1;
    ASSERT_EQ(cmdGetBoardStatus_C(board.address().c_str(), 0, 0, &state, &detail, &flag6, &flag7,
                                  &progress),
              0);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(detail, 2);
    EXPECT_EQ(progress, 75);
    char model[BOARDLINK_MODEL_CAPACITY] = {};
    int length = 0;
    // Both families read the same board: the C form fills a fixed buffer and reports the length 4,
    // and the string form fills a std::string.
    ASSERT_EQ(cmdGetBoardType_C(board.address().c_str(), 0, model, &length), 0);
    EXPECT_STREQ(model, "R-57");
    EXPECT_EQ(length, 4);
    std::string name;
    ASSERT_EQ(cmdGetBoardType(board.address(), 0, &name), 0);
    EXPECT_EQ(name, "R-57");
}

TEST(Abi, CaptureReceivedAndAbandonedThroughTheSharedLibrary) {
    // A 15-byte header of 0xEE, then 3000 bytes of image. Built at its full
    // size: GCC 12's -Warray-bounds misreads an inlined growing resize here.
    Bytes stream(3015, 0x42);
    // Only the first 15 bytes become 0xEE, so the file must hold exactly the remaining 3000 bytes
    // of 0x42.
    std::fill_n(stream.begin(), 15, std::uint8_t{0xEE});
    std::atomic<bool> connectBack{true};
    // self is set only once board is built. The handler needs the board to spawn the connect-back
    // and skips it while self is still null.
    std::atomic<FakeBoard *> self{nullptr};
    FakeBoard board([&](BoardConnection &c) {
        std::array<uint8_t, 15> request{};
        c.readRequest(request);
        c.send(reply({6, 6}));
        const uint16_t port = c.peerPort();
        FakeBoard *me = self.load();
        if (connectBack.load() && me != nullptr) {
            // Connects back to the port the command came from, where the capture listens for the
            // image.
            me->spawn([&stream, me, port] {
                const int fd = test::connectBack(me->inAddress(), port);
                sendAll(fd, stream);
                ::close(fd);
            });
        }
    });
    self = &board;
    ScratchFolder folder;
    char fileName[BOARDLINK_FILE_NAME_CAPACITY] = "";
    int ack = 0;
    // fileName starts empty, so the name the capture settles on is written back into it. The file
    // check below opens folder plus that name.
    ASSERT_EQ(cmdMakeBoardCapture_C(board.address().c_str(), 0, 0, folder.path().c_str(), nullptr,
                                    fileName, nullptr, &ack),
              0);
    EXPECT_EQ(ack, 6);
    EXPECT_EQ(readFile(folder.path() + fileName), Bytes(3000, 0x42));

    // A board that never connects back: the capture is abandoned by its port.
    connectBack = false;
    const uint16_t port = freePort();
    std::atomic<bool> finished{false};
    int result = 0;
    std::thread capture([&] {
        char name[32] = "second.png";
        result = cmdMakeBoardCapture_C(board.address().c_str(), port, 0, folder.path().c_str(),
                                       nullptr, name, nullptr, &ack);
        finished = true;
    });
    // The abort is repeated every 5 ms, at most 3000 times (about 15 s), until the capture
    // returns. An abort issued before the capture has registered reaches nothing.
    for (int i = 0; i < 3000 && !finished.load(); ++i) {
        cmdAbortBoardCaptureReceive(port);
        std::this_thread::sleep_for(5ms);
    }
    capture.join();
    // Any nonzero result passes; the test does not fix which failure an abandoned capture reports.
    EXPECT_NE(result, 0);
}

} // namespace
} // namespace r57::boardlink::test
