/*
 * Decodes the fixed 32-byte board reply. replyComplete tells the exchange's receive loop how many
 * bytes each command needs before it may stop. The other functions read fields at fixed offsets
 * from a buffer that reads zero where nothing arrived. Bytes 13 to 15 are taken as signed, and
 * status packs five fields into bytes 15 and 16.
 */
#include "board_reply.h"

#include <algorithm>

namespace r57::boardlink {

namespace {

constexpr int kModelOffset = 15;

int signedByte(uint8_t value) {
    return static_cast<int8_t>(value);
}

} // namespace

// A code that matches no case waits for all 32 bytes.
bool replyComplete(CommandCode code, const BoardReply &reply, int received) {
    switch (code) {
    case CommandCode::ShowPassword:
        return received > 0;
    case CommandCode::Cancel:
        return received >= 14;
    case CommandCode::Feed:
    case CommandCode::Capture:
        return received >= 15;
    case CommandCode::Status:
        return received >= 17;
    case CommandCode::Information:
        return received >= 23;
    // Model names have no fixed length. With 20 bytes received, the reply is complete once bytes
    // 15 to 19 hold a zero; otherwise it is complete only at 32.
    case CommandCode::ModelName: {
        if (received >= kReplySize) {
            return true;
        }
        const auto begin = reply.begin() + kModelOffset;
        // The received > 15 test runs first, so the search never gets a reversed range.
        return received > kModelOffset &&
               std::find(begin, reply.begin() + received, 0) != reply.begin() + received;
    }
    }
    return received >= kReplySize;
}

int replyCommand(const BoardReply &reply) {
    return signedByte(reply[13]);
}

int replyAcknowledge(const BoardReply &reply) {
    return signedByte(reply[14]);
}

int replyStatusByte(const BoardReply &reply) {
    return signedByte(reply[15]);
}

BoardStatus decodeStatus(const BoardReply &reply) {
    const unsigned byte = reply[15];
    BoardStatus status;
    // Example: byte 0xC5 gives state 1 (low two bits), detail 1 (bits 2 to 5), flag6 1 and flag7
    // 1.
    status.state = static_cast<int>(byte & 3u);
    status.detail = static_cast<int>((byte >> 2) & 15u);
    status.flag6 = static_cast<int>((byte >> 6) & 1u);
    status.flag7 = static_cast<int>((byte >> 7) & 1u);
    status.progress = signedByte(reply[16]);
    return status;
}

BoardInfo decodeInfo(const BoardReply &reply) {
    BoardInfo info;
    for (size_t n = 0; n < 4; ++n) {
        // These are unsigned little-endian words at bytes 15/16, 17/18, 19/20 and 21/22. Bytes
        // 0x34 then 0x12 give 4660, and byte 22 is why Information waits for 23 bytes.
        info.values[n] = reply[15 + 2 * n] + 256 * reply[16 + 2 * n];
    }
    return info;
}

std::string decodeModelName(const BoardReply &reply) {
    const auto begin = reply.begin() + kModelOffset;
    // With no zero byte, the search runs to the end and the name takes all 17 bytes from 15 to 31.
    return std::string(begin, std::find(begin, reply.end(), 0));
}

} // namespace r57::boardlink
