#pragma once

// The board's reply as the library reads it: at most 32 bytes, cleared before
// reading, so bytes that never arrived read as zero.

#include "board_request.h"

#include <array>
#include <cstdint>
#include <string>

namespace r57::boardlink {

inline constexpr int kReplySize = 32;
using BoardReply = std::array<uint8_t, kReplySize>;

struct BoardStatus {
    int state = 0;
    int detail = 0;
    int flag6 = 0;
    int flag7 = 0;
    int progress = 0;
};

struct BoardInfo {
    int values[4] = {};
};

// True once the first `received` bytes hold every byte the command reads, so
// the reply wait may stop (a reply may come in several pieces).
bool replyComplete(CommandCode code, const BoardReply &reply, int received);

int replyCommand(const BoardReply &reply);     // byte 13, signed
int replyAcknowledge(const BoardReply &reply); // byte 14, signed
int replyStatusByte(const BoardReply &reply);  // byte 15, signed
BoardStatus decodeStatus(const BoardReply &reply);
BoardInfo decodeInfo(const BoardReply &reply);
// Text from byte 15 to the first zero byte, at most 17 characters.
std::string decodeModelName(const BoardReply &reply);

} // namespace r57::boardlink
