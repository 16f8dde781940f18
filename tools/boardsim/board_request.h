#pragma once
// The board's reading of one 15-byte command request from the PC.
#include <cstddef>
#include <cstdint>
#include <span>

namespace r57::boardsim {

inline constexpr std::size_t kRequestSize = 15;

enum class RequestError {
    None,
    Short,       // fewer than 15 bytes
    BadMagic,    // does not start with "DARO"
    BadChecksum, // byte 12 is not the low byte of the sum of the others
};

struct BoardRequest {
    std::uint8_t code = 0;
    std::uint8_t password = 0;
};

struct ParsedRequest {
    RequestError error = RequestError::None;
    BoardRequest request;
};

// Reads the first 15 bytes of bytes; any further bytes are ignored. Header
// words 1 and 2 are not checked: their meaning is the PC's business.
ParsedRequest parseBoardRequest(std::span<const std::uint8_t> bytes);

// The low byte of the sum of every byte of packet except the one at
// checksumOffset (used for requests and for the board's own replies).
std::uint8_t packetChecksum(std::span<const std::uint8_t> packet, std::size_t checksumOffset);

const char *describe(RequestError error);

} // namespace r57::boardsim
