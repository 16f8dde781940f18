#pragma once

// The 15-byte command request sent to the board's TCP port 60000.

#include <array>
#include <cstdint>

namespace r57::boardlink {

inline constexpr int kRequestSize = 15;
inline constexpr uint16_t kBoardCommandPort = 60000;

enum class CommandCode : uint8_t {
    ShowPassword = 1,
    Feed = 3,
    Cancel = 4,
    Capture = 6,
    ModelName = 7,
    Status = 8,
    Information = 9,
};

using BoardRequest = std::array<uint8_t, kRequestSize>;

// Magic "DARO", words 0 and 2 little-endian, checksum at 12 over the other 14
// bytes, code at 13, password byte at 14 (0 for show password and model name).
BoardRequest buildRequest(CommandCode code, int password);

} // namespace r57::boardlink
