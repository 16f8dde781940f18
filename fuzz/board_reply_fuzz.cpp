// Board reply decoding. Input: one byte choosing the command, then the reply
// bytes as they arrive. Property: once replyComplete says the reply may stop,
// everything the command decodes depends only on the bytes that arrived, so
// bytes that never came (zero) and garbage give the same result, and so do
// the further bytes of a piece that completed it (any chunking decodes the
// same).
#include "board_reply.h"
#include "fuzz_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

using namespace r57::boardlink;

namespace {

constexpr CommandCode kCodes[] = {
    CommandCode::ShowPassword, CommandCode::Feed,   CommandCode::Cancel,     CommandCode::Capture,
    CommandCode::ModelName,    CommandCode::Status, CommandCode::Information};

struct Decoded {
    int command, acknowledge, statusByte;
    BoardStatus status;
    BoardInfo info;
    std::string model;
};

// What the command reads of its reply, as the operations use it.
Decoded decode(CommandCode code, const BoardReply &reply) {
    Decoded d{};
    if (code != CommandCode::ShowPassword && code != CommandCode::ModelName) {
        d.command = replyCommand(reply);
    }
    switch (code) {
    case CommandCode::Feed:
    case CommandCode::Capture:
        d.acknowledge = replyAcknowledge(reply);
        break;
    case CommandCode::Status:
        d.status = decodeStatus(reply);
        d.statusByte = replyStatusByte(reply);
        break;
    case CommandCode::Information:
        d.info = decodeInfo(reply);
        break;
    case CommandCode::ModelName:
        d.model = decodeModelName(reply);
        break;
    default:
        break;
    }
    return d;
}

bool same(const Decoded &a, const Decoded &b) {
    return a.command == b.command && a.acknowledge == b.acknowledge &&
           a.statusByte == b.statusByte && a.status.state == b.status.state &&
           a.status.detail == b.status.detail && a.status.flag6 == b.status.flag6 &&
           a.status.flag7 == b.status.flag7 && a.status.progress == b.status.progress &&
           std::equal(std::begin(a.info.values), std::end(a.info.values),
                      std::begin(b.info.values)) &&
           a.model == b.model;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const CommandCode code = kCodes[data[0] % std::size(kCodes)];
    const std::uint8_t *bytes = data + 1;
    const int available = static_cast<int>(std::min<std::size_t>(size - 1, kReplySize));

    BoardReply reply{};
    bool complete = false;
    std::optional<Decoded> first; // at the first count of bytes that completes the reply
    for (int received = 0; received <= available; ++received) {
        if (received > 0) {
            reply[static_cast<std::size_t>(received - 1)] = bytes[received - 1];
        }
        const bool now = replyComplete(code, reply, received);
        // More bytes never make a complete reply incomplete.
        FUZZ_CHECK(!complete || now);
        complete = now;
        if (!complete) {
            continue;
        }
        BoardReply garbage = reply;
        std::memset(garbage.data() + received, 0xA5,
                    kReplySize - static_cast<std::size_t>(received));
        const Decoded zeroFilled = decode(code, reply);
        FUZZ_CHECK(same(zeroFilled, decode(code, garbage)));
        // The receive loop stops at the first piece that completes the reply,
        // wherever the pieces end: more bytes in that piece change nothing.
        if (!first) {
            first = zeroFilled;
        }
        FUZZ_CHECK(same(*first, zeroFilled));
        FUZZ_CHECK(zeroFilled.model.size() <= 17);
        FUZZ_CHECK(zeroFilled.model.find('\0') == std::string::npos);
        for (const int value : zeroFilled.info.values) {
            FUZZ_CHECK(value >= 0 && value <= 65535);
        }
    }
    return 0;
}
