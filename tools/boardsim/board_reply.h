#pragma once
// The board's 32-byte replies. Bytes 0 to 12 mirror a request's header
// ("DARO", word 0, word 2, checksum over the rest); the PC reads only the
// code at 13 and the payload from 14 on.
#include <array>
#include <cstdint>
#include <string_view>

namespace r57::boardsim {

inline constexpr std::size_t kReplySize = 32;
inline constexpr std::size_t kModelCapacity = 17; // bytes 15 to 31
inline constexpr std::uint8_t kAckAccepted = 6;
inline constexpr std::uint8_t kAckRefused = 0x15;

using BoardReply = std::array<std::uint8_t, kReplySize>;

struct BoardStatus {
    int state = 0;    // 0 idle/finished, 1 working, 2 attention, 3 busy
    int detail = 0;   // with state 2: 1 password wanted, 2 failed
    int progress = 0; // percent, 0 to 100
};

BoardReply ackReply(std::uint8_t code, std::uint8_t ack);
BoardReply statusReply(const BoardStatus &status);
BoardReply infoReply(const std::array<std::uint16_t, 4> &values);
// The name is cut to 17 bytes; a name of exactly 17 has no terminating zero.
BoardReply modelReply(std::string_view model);

} // namespace r57::boardsim
