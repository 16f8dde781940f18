/*
 * Checks one PC request and takes out its command code and password. parseBoardRequest checks, in
 * order, the length, the four magic bytes and the checksum at byte 12, and stops at the first
 * failure. packetChecksum is also used to build replies and the image stream header. describe
 * turns each error into text for the log.
 */
#include "board_request.h"

namespace r57::boardsim {

namespace {
constexpr std::uint8_t kMagic[4] = {'D', 'A', 'R', 'O'};
constexpr std::size_t kChecksumOffset = 12;
} // namespace

// The checksum byte itself is skipped, so the same function can both fill in and check that byte.
// For example, bytes that sum to 0x1F3 give 0xF3.
std::uint8_t packetChecksum(std::span<const std::uint8_t> packet, std::size_t checksumOffset) {
    unsigned sum = 0;
    for (std::size_t i = 0; i < packet.size(); ++i) {
        if (i != checksumOffset) {
            sum += packet[i];
        }
    }
    return static_cast<std::uint8_t>(sum & 0xFFu);
}

ParsedRequest parseBoardRequest(std::span<const std::uint8_t> bytes) {
    ParsedRequest parsed;
    if (bytes.size() < kRequestSize) {
        parsed.error = RequestError::Short;
        return parsed;
    }
    const auto packet = bytes.first(kRequestSize);
    for (std::size_t i = 0; i < 4; ++i) {
        if (packet[i] != kMagic[i]) {
            parsed.error = RequestError::BadMagic;
            return parsed;
        }
    }
    if (packet[kChecksumOffset] != packetChecksum(packet, kChecksumOffset)) {
        parsed.error = RequestError::BadChecksum;
        return parsed;
    }
    parsed.request.code = packet[13];
    parsed.request.password = packet[14];
    return parsed;
}

const char *describe(RequestError error) {
    switch (error) {
    case RequestError::None:
        return "ok";
    case RequestError::Short:
        return "short request";
    case RequestError::BadMagic:
        return "bad magic";
    case RequestError::BadChecksum:
        return "bad checksum";
    }
    return "unknown";
}

} // namespace r57::boardsim
