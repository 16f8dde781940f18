/*
 * Checks how UsbChannel turns the board's progress.bin and result.bin into an answer: 0 for
 * nothing, 256 for progress, 257 for a result. It also checks the progress value and the decoded
 * record. Reads go through the channel's request slots and are served by a CommunicationPass that
 * the scripted UI runs on each wait step. FullResult and recordOfFirst let every cut of the result
 * file be checked against a record written out by hand.
 */
#include "usb_test_support.h"

#include "usb/communication_pass.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>

using r57::testing::BoardFolder;
using r57::testing::FakeClock;
using r57::testing::ScriptUi;
using r57::usb::UsbChannel;
using r57::usb::UsbResultRecord;

namespace {

using Bytes = std::vector<std::uint8_t>;

// A full result: status 3, error 5, values 0x1011, 0x1213, 0x1415, 0x1617,
// 0x1819, 0x1A1B, variant 'S'. No byte is 0 and no two are alike, so a field
// read from the wrong bytes, or in the wrong order, shows.
const Bytes FullResult{0x01, 0x23, 0x45, 0x67, 0x03, 0x05, 0x10, 0x11, 0x12, 0x13,
                       0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 'S'};

// The channel with the worker's pass run inline on each wait step, so each
// read request is served in the first step.
class Responses : public ::testing::Test {
protected:
    // Members are built in declaration order, so board, ui, clock and ModelText exist before
    // channel and pass use them here.
    Responses()
        : channel({ui, clock, ModelText, board.roots()}),
          pass(channel.state(), board.roots(), clock) {
        ui.onEvents = [this](int) {
            // The folder is made visible before each pass because the pass serves requests only on
            // the PC's turn.
            board.setHidden(false);
            pass.run();
        };
    }
    BoardFolder board;
    ScriptUi ui;
    FakeClock clock{r57::testing::kChannelYield};
    std::string ModelText;
    UsbChannel channel;
    r57::usb::CommunicationPass pass;
};

// The record the first n bytes of FullResult stand for (n from 4), written
// out: missing bytes read as 0, so a value cut after its first byte keeps
// that byte as its high byte.
UsbResultRecord recordOfFirst(std::size_t n) {
    static const std::array<UsbResultRecord, 16> records{{
        {0x01234567, 0, 0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 4
        {0x01234567, 3, 0, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 5
        {0x01234567, 3, 5, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 6
        {0x01234567, 3, 5, 0x1000, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 7
        {0x01234567, 3, 5, 0x1011, 0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 8
        {0x01234567, 3, 5, 0x1011, 0x1200, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 9
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x0000, 0x0000, 0x0000, 0x0000, 0},   // 10
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1400, 0x0000, 0x0000, 0x0000, 0},   // 11
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x0000, 0x0000, 0x0000, 0},   // 12
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1600, 0x0000, 0x0000, 0},   // 13
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1617, 0x0000, 0x0000, 0},   // 14
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1617, 0x1800, 0x0000, 0},   // 15
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1617, 0x1819, 0x0000, 0},   // 16
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1617, 0x1819, 0x1A00, 0},   // 17
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1617, 0x1819, 0x1A1B, 0},   // 18
        {0x01234567, 3, 5, 0x1011, 0x1213, 0x1415, 0x1617, 0x1819, 0x1A1B, 'S'}, // 19
    }};
    // at() throws for n below 4 or above 19, so only cuts that read as a result may ask for a
    // record.
    return records.at(n - 4);
}

} // namespace

TEST_F(Responses, FilesGiveProgressOrResult) {
    // The magic, then status 0, error 0 and Value1 bytes 0x00 0x10, read high byte first as 16.
    // The rest is zero.
    Bytes zeroStatusBytes{0x01, 0x23, 0x45, 0x67, 0x00, 0x00, 0x00, 0x10};
    zeroStatusBytes.resize(19, 0);
    Bytes magicProgress = FullResult;
    // These are 60 bytes that begin with a full result, so the magic makes them a result even in
    // progress.bin.
    magicProgress.resize(60, 0x20);

    struct Case {
        const char *what;
        std::optional<Bytes> progress;
        std::optional<Bytes> result;
        int answer;
        int progressValue; // expected GetBoardProgress afterwards
        std::optional<UsbResultRecord> record;
    };
    UsbResultRecord zeroStatus;
    zeroStatus.Magic = 0x01234567;
    zeroStatus.Value1 = 16;
    // Progress is the file's length capped at 256: 45 stays 45 and 300 gives 256. An empty
    // progress file gives no answer. Bytes past the 19 a result uses are ignored.
    const Case cases[] = {
        {"progress of 45 bytes", Bytes(45, 0xEE), std::nullopt, 256, 45, std::nullopt},
        {"progress of 300 bytes", Bytes(300, 0xEE), std::nullopt, 256, 256, std::nullopt},
        {"empty progress", Bytes{}, std::nullopt, 0, 0, std::nullopt},
        {"no files", std::nullopt, std::nullopt, 0, 0, std::nullopt},
        {"result", std::nullopt, zeroStatusBytes, 257, 0, zeroStatus},
        {"short result", std::nullopt, Bytes(FullResult.begin(), FullResult.begin() + 8), 257, 0,
         recordOfFirst(8)},
        {"progress that begins with the magic", magicProgress, std::nullopt, 257, 0,
         recordOfFirst(19)},
        {"result longer than used", std::nullopt,
         [] {
             Bytes b = FullResult;
             b.resize(200, 0xFF);
             return b;
         }(),
         257, 0, recordOfFirst(19)},
    };
    // Each case gets its own folder, UI, channel and pass, so no file or slot state carries over
    // from the previous case. Only the clock is shared.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        BoardFolder fresh;
        ScriptUi freshUi;
        std::string text;
        UsbChannel local({freshUi, clock, text, fresh.roots()});
        r57::usb::CommunicationPass localPass(local.state(), fresh.roots(), clock);
        freshUi.onEvents = [&](int) {
            fresh.setHidden(false);
            localPass.run();
        };
        if (c.progress) {
            fresh.write("progress.bin", *c.progress);
        }
        if (c.result) {
            fresh.write("result.bin", *c.result);
        }
        EXPECT_EQ(local.ReadBoardResponse(), c.answer);
        EXPECT_EQ(local.GetBoardProgress(), c.progressValue);
        UsbResultRecord got;
        local.GetBoardResult(got);
        // When no result was read, GetBoardResult gives a default record.
        EXPECT_EQ(got, c.record.value_or(UsbResultRecord{}));
    }
}

TEST_F(Responses, EveryTruncatedResultFile) {
    for (std::size_t n = 0; n <= FullResult.size(); ++n) {
        SCOPED_TRACE("result.bin of " + std::to_string(n) + " bytes");
        board.write("result.bin",
                    Bytes(FullResult.begin(), FullResult.begin() + static_cast<long>(n)));
        const int answer = channel.ReadBoardResponse();
        UsbResultRecord got;
        channel.GetBoardResult(got);
        // An empty file gives no answer and is left in place, while every read that answers
        // deletes result.bin.
        if (n == 0) {
            EXPECT_EQ(answer, 0);
            EXPECT_TRUE(board.exists("result.bin")) << "an empty result stays for the board";
        } else if (n < 4) {
            // Too short to carry the magic: it reads as progress.
            EXPECT_EQ(answer, 256);
            // The progress value is the byte count, for example 3 for a 3-byte file.
            EXPECT_EQ(channel.GetBoardProgress(), static_cast<int>(n));
            EXPECT_FALSE(board.exists("result.bin"));
        } else {
            EXPECT_EQ(answer, 257);
            // Take n = 9, which gives Value2 0x1200. Byte 8 (0x12) is the high byte and the
            // missing low byte reads as 0.
            EXPECT_EQ(got, recordOfFirst(n));
            EXPECT_FALSE(board.exists("result.bin"));
        }
    }
}

TEST_F(Responses, ParseCountsOnlyTheGivenBytes) {
    // n runs from -1 to 19. A negative count is clamped to 0 and reads as empty progress.
    for (int n = -1; n <= static_cast<int>(FullResult.size()); ++n) {
        SCOPED_TRACE("count " + std::to_string(n));
        const auto used = static_cast<std::size_t>(std::max(n, 0));
        if (used >= 4) {
            ASSERT_EQ(channel.ParseBoardResponse(FullResult, n), 257);
            UsbResultRecord got;
            channel.GetBoardResult(got);
            EXPECT_EQ(got, recordOfFirst(used));
        } else {
            ASSERT_EQ(channel.ParseBoardResponse(FullResult, n), 256);
            EXPECT_EQ(channel.GetBoardProgress(), static_cast<int>(used));
        }
    }
    // A count beyond the bytes given reads no further than them.
    EXPECT_EQ(channel.ParseBoardResponse(Bytes(10, 0), 500), 256);
    // The smaller of count and size is used, so 10 bytes with a count of 500 give progress 10.
    EXPECT_EQ(channel.GetBoardProgress(), 10);
}
