/*
 * Builds the board's fixed 32-byte replies. frame writes the header and code, each builder then
 * writes its payload from byte 14 on, and seal computes the checksum last so it covers the
 * finished bytes.
 */
#include "board_reply.h"

#include "board_request.h"

#include <algorithm>

namespace r57::boardsim {

namespace {

constexpr std::size_t kChecksumOffset = 12;

BoardReply frame(std::uint8_t code) {
    // Value-initialised, so every byte no builder writes, including a short model name's tail, is
    // zero.
    BoardReply reply{};
    reply[0] = 'D';
    reply[1] = 'A';
    reply[2] = 'R';
    reply[3] = 'O';
    reply[8] = 2;
    reply[13] = code;
    return reply;
}

BoardReply seal(BoardReply reply) {
    reply[kChecksumOffset] = packetChecksum(reply, kChecksumOffset);
    return reply;
}

} // namespace

BoardReply ackReply(std::uint8_t code, std::uint8_t ack) {
    BoardReply reply = frame(code);
    reply[14] = ack;
    return seal(reply);
}

BoardReply statusReply(const BoardStatus &status) {
    BoardReply reply = frame(8);
    reply[14] = kAckAccepted;
    // State keeps two bits and detail four, with excess bits masked off; state 3, detail 15 packs
    // to 0x3F.
    reply[15] = static_cast<std::uint8_t>((status.state & 3) | ((status.detail & 15) << 2));
    // Progress is clamped, so 150 sends 100 and -5 sends 0.
    reply[16] = static_cast<std::uint8_t>(std::clamp(status.progress, 0, 100));
    return seal(reply);
}

BoardReply infoReply(const std::array<std::uint16_t, 4> &values) {
    BoardReply reply = frame(9);
    reply[14] = kAckAccepted;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Low byte first: 0x1234 becomes 0x34 at 15 and 0x12 at 16, and the four values fill bytes
        // 15 to 22.
        reply[15 + 2 * i] = static_cast<std::uint8_t>(values[i] & 0xFF);
        reply[16 + 2 * i] = static_cast<std::uint8_t>(values[i] >> 8);
    }
    return seal(reply);
}

BoardReply modelReply(std::string_view model) {
    BoardReply reply = frame(7);
    reply[14] = kAckAccepted;
    // Longer names are cut at 17 bytes; shorter ones leave zeros after them.
    const std::size_t length = std::min(model.size(), kModelCapacity);
    std::copy_n(model.begin(), length, reply.begin() + 15);
    return seal(reply);
}

} // namespace r57::boardsim
