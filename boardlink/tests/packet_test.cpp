// Request bytes, checksums and the decoding of replies.

#include "board_reply.h"
#include "board_request.h"
#include "capture_reception.h"

#include <gtest/gtest.h>

namespace r57::boardlink {
namespace {

// One parameter row: the command, the password passed in, and the expected checksum and password
// bytes of the request.
struct RequestCase {
    CommandCode code;
    int password;
    uint8_t checksum;
    uint8_t passwordByte;
};

class RequestBytes : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestBytes, MagicWordsCodePasswordAndChecksum) {
    const RequestCase c = GetParam();
    const BoardRequest request = buildRequest(c.code, c.password);
    // Expected layout: magic letters in bytes 0 to 3, 2 in byte 8, checksum in byte 12, command
    // code in byte 13, password byte in byte 14, all other bytes zero.
    const BoardRequest expected = {'D',
                                   'A',
                                   'R',
                                   'O',
                                   0,
                                   0,
                                   0,
                                   0,
                                   2,
                                   0,
                                   0,
                                   0,
                                   c.checksum,
                                   static_cast<uint8_t>(c.code),
                                   c.passwordByte};
    EXPECT_EQ(request, expected);
}

// ModelName and ShowPassword put 0 in the password byte whatever password is passed; 300 = 0x12C
// keeps its low byte 0x2C, and -1 becomes 0xFF.
INSTANTIATE_TEST_SUITE_P(
    Commands, RequestBytes,
    ::testing::Values(RequestCase{CommandCode::ModelName, 99, 0x2F, 0},   // takes no password
                      RequestCase{CommandCode::ShowPassword, 7, 0x29, 0}, // takes no password
                      RequestCase{CommandCode::Status, 0, 0x30, 0},
                      RequestCase{CommandCode::Status, 300, 0x5C, 0x2C},      // low 8 bits only
                      RequestCase{CommandCode::Information, 255, 0x30, 0xFF}, // sum wraps
                      RequestCase{CommandCode::Feed, 12, 0x37, 12},
                      RequestCase{CommandCode::Cancel, -1, 0x2B, 0xFF},
                      RequestCase{CommandCode::Capture, 216, 0x06, 216}));

// Starts from an all-zero reply and sets only the listed offsets.
BoardReply replyWith(std::initializer_list<std::pair<int, uint8_t>> bytes) {
    BoardReply reply{};
    for (const auto &[offset, value] : bytes) {
        reply[static_cast<size_t>(offset)] = value;
    }
    return reply;
}

TEST(ReplyDecoding, StatusByteFields) {
    struct Case {
        uint8_t status;
        uint8_t progress;
        BoardStatus expected;
    };
    // These rows expect state from bits 0 and 1, detail from bits 2 to 5, flag6 from bit 6 and
    // flag7 from bit 7, e.g. 0x0A = 0b1010 gives state 2 and detail 2; the progress byte is
    // signed, so 0xC8 = 200 gives -56.
    const Case cases[] = {
        {0xFF, 0x64, {3, 15, 1, 1, 100}}, {0x05, 0x00, {1, 1, 0, 0, 0}},
        {0x06, 0xC8, {2, 1, 0, 0, -56}},  {0x0A, 0x80, {2, 2, 0, 0, -128}},
        {0x40, 0x7F, {0, 0, 1, 0, 127}},
    };
    for (const Case &c : cases) {
        const BoardStatus s = decodeStatus(replyWith({{15, c.status}, {16, c.progress}}));
        EXPECT_EQ(s.state, c.expected.state) << int{c.status};
        EXPECT_EQ(s.detail, c.expected.detail) << int{c.status};
        EXPECT_EQ(s.flag6, c.expected.flag6) << int{c.status};
        EXPECT_EQ(s.flag7, c.expected.flag7) << int{c.status};
        EXPECT_EQ(s.progress, c.expected.progress) << int{c.progress};
    }
}

// Values are 16-bit little-endian pairs from offset 15: 0x34, 0x12 gives 0x1234 = 4660, and
// offsets 21 and 22 (0x00, 0x80) give 32768, which stays positive.
TEST(ReplyDecoding, InformationValuesAreUnsignedLittleEndian) {
    const BoardInfo info = decodeInfo(
        replyWith({{15, 0x34}, {16, 0x12}, {17, 0xFF}, {18, 0xFF}, {19, 1}, {22, 0x80}}));
    EXPECT_EQ(info.values[0], 4660);
    EXPECT_EQ(info.values[1], 65535);
    EXPECT_EQ(info.values[2], 1);
    EXPECT_EQ(info.values[3], 32768);
}

// Bytes 13, 14 and 15 are read as signed: 0xF8 gives -8 and 0x90 = 144 gives -112.
TEST(ReplyDecoding, SignedCommandAndAcknowledge) {
    const BoardReply reply = replyWith({{13, 0xF8}, {14, 6}, {15, 0x90}});
    EXPECT_EQ(replyCommand(reply), -8);
    EXPECT_EQ(replyAcknowledge(reply), 6);
    EXPECT_EQ(replyStatusByte(reply), -112);
}

// The name starts at offset 15, so 17 characters fill it up to offset 31; a zero at offset 19
// keeps only the first four.
TEST(ReplyDecoding, ModelNameStopsAtZeroOrAfterSeventeenCharacters) {
    BoardReply reply{};
    const std::string full = "R-58SW-ABCDEFGHIJ"; // 17 characters, no zero byte
    std::copy(full.begin(), full.end(), reply.begin() + 15);
    EXPECT_EQ(decodeModelName(reply), full);
    reply[19] = 0;
    EXPECT_EQ(decodeModelName(reply), "R-58");
    EXPECT_EQ(decodeModelName(BoardReply{}), "");
}

// needed is the number of bytes received at which each fixed-length command becomes complete, e.g.
// Information reads up to offset 22 and so needs 23.
TEST(ReplyDecoding, CompleteOnceTheBytesTheCommandReadsAreIn) {
    struct Case {
        CommandCode code;
        int needed;
    };
    const Case cases[] = {{CommandCode::ShowPassword, 1}, {CommandCode::Cancel, 14},
                          {CommandCode::Feed, 15},        {CommandCode::Capture, 15},
                          {CommandCode::Status, 17},      {CommandCode::Information, 23}};
    // The same all-zero reply serves every fixed-length row, so only the byte count changes the
    // result.
    const BoardReply reply{};
    for (const Case &c : cases) {
        EXPECT_FALSE(replyComplete(c.code, reply, c.needed - 1)) << int(c.code);
        EXPECT_TRUE(replyComplete(c.code, reply, c.needed)) << int(c.code);
    }
    BoardReply model{};
    model[15] = 'R';
    model[16] = '-';
    EXPECT_FALSE(replyComplete(CommandCode::ModelName, model, 15));
    EXPECT_FALSE(replyComplete(CommandCode::ModelName, model, 17)); // name may go on
    // model[17] is the zero after the two letters, so 18 bytes include the name's end.
    EXPECT_TRUE(replyComplete(CommandCode::ModelName, model, 18));  // its zero byte is in
    // With no zero byte anywhere the name can only end at the reply's end, so all 32 bytes are
    // needed.
    model.fill('x');
    EXPECT_FALSE(replyComplete(CommandCode::ModelName, model, 31));
    EXPECT_TRUE(replyComplete(CommandCode::ModelName, model, 32));
}

// tm_year counts from 1900 and tm_mon from zero; the expected name is the date and time digits
// joined by an underscore, then "-1.Jpg".
TEST(CaptureFileName, MadeFromLocalTime) {
    std::tm t{};
    t.tm_year = 124;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 30;
    t.tm_sec = 2;
    EXPECT_EQ(makeCaptureFileName(t), "20240105_143002-1.Jpg");
}

} // namespace
} // namespace r57::boardlink
