// The board's reading of requests and the bytes of its replies, at the
// offsets the PC reads them.
#include "board_reply.h"
#include "board_request.h"
#include "image_sender.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace r57::boardsim;

std::vector<std::uint8_t> request(std::uint8_t code, std::uint8_t password) {
    std::vector<std::uint8_t> r{'D', 'A', 'R', 'O', 0, 0, 0, 0, 2, 0, 0, 0, 0, code, password};
    r[12] = static_cast<std::uint8_t>((40 + code + password) % 256);
    return r;
}

TEST(BoardRequest, ReadsCodeAndPasswordOfWellFormedRequests) {
    // The model-name request exactly as the PC sends it.
    const std::vector<std::uint8_t> model{0x44, 0x41, 0x52, 0x4F, 0,    0,    0, 0,
                                          2,    0,    0,    0,    0x2F, 0x07, 0};
    ParsedRequest parsed = parseBoardRequest(model);
    ASSERT_EQ(parsed.error, RequestError::None);
    EXPECT_EQ(parsed.request.code, 7);
    EXPECT_EQ(parsed.request.password, 0);

    // A checksum that wraps, and bytes after the 15 that are ignored.
    std::vector<std::uint8_t> status = request(8, 250);
    status.push_back(0xAA);
    parsed = parseBoardRequest(status);
    ASSERT_EQ(parsed.error, RequestError::None);
    EXPECT_EQ(parsed.request.code, 8);
    EXPECT_EQ(parsed.request.password, 250);
}

TEST(BoardRequest, RejectsShortAndDamagedRequests) {
    const std::vector<std::uint8_t> good = request(6, 42);
    for (std::size_t length = 0; length < kRequestSize; ++length) {
        EXPECT_EQ(parseBoardRequest(std::span(good).first(length)).error, RequestError::Short)
            << length;
    }
    std::vector<std::uint8_t> magic = good;
    magic[3] = 'X';
    EXPECT_EQ(parseBoardRequest(magic).error, RequestError::BadMagic);
    for (const std::size_t at : {4u, 12u, 13u, 14u}) {
        std::vector<std::uint8_t> damaged = good;
        damaged[at] ^= 0x01;
        EXPECT_EQ(parseBoardRequest(damaged).error, RequestError::BadChecksum) << at;
    }
}

TEST(BoardReply, PutsEachFieldWhereThePcReadsIt) {
    const BoardReply status = statusReply({2, 1, 45});
    EXPECT_EQ(status[13], 8);
    EXPECT_EQ(status[15], 0x06); // state 2, detail 1
    EXPECT_EQ(status[16], 45);
    EXPECT_EQ(statusReply({3, 15, 100})[15], 0x3F);

    const BoardReply info = infoReply({0x1234, 1, 0, 0xFFFF});
    EXPECT_EQ(info[15], 0x34);
    EXPECT_EQ(info[16], 0x12);
    EXPECT_EQ(info[17], 1);
    EXPECT_EQ(info[21], 0xFF);
    EXPECT_EQ(info[22], 0xFF);

    EXPECT_EQ(ackReply(6, kAckRefused)[14], kAckRefused);

    // A 17-character name fills bytes 15 to 31; longer names are cut.
    const BoardReply model = modelReply("R-57S-ABCDEFGHIJKLMNOP");
    EXPECT_EQ(std::string(model.begin() + 15, model.end()), "R-57S-ABCDEFGHIJK");
    const BoardReply shortName = modelReply("R-57");
    EXPECT_EQ(shortName[19], 0);

    // The header mirrors a request and its checksum holds.
    EXPECT_EQ(model[0], 'D');
    EXPECT_EQ(model[12], packetChecksum(model, 12));
}

TEST(ImageStream, HeaderIsFifteenBytesWithTheImageSize) {
    const std::vector<std::uint8_t> header = streamHeader(0x01020304);
    ASSERT_EQ(header.size(), kStreamHeaderSize);
    EXPECT_EQ(header[4], 0x04);
    EXPECT_EQ(header[7], 0x01);
    EXPECT_EQ(header[12], packetChecksum(header, 12));
}

} // namespace
