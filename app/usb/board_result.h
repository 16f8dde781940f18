#pragma once
// The board's result file, decoded. Pure; any thread.
#include "ports/board_result.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace r57::usb {

using ports::UsbResultRecord;

// Bytes used of a result file.
inline constexpr std::size_t BoardResultSize = 19;

// True when the bytes begin with the full file magic.
bool startsWithBoardMagic(std::span<const std::uint8_t> bytes);

// Decodes the first 19 bytes; bytes the span lacks read as 0.
UsbResultRecord decodeBoardResult(std::span<const std::uint8_t> bytes);

// The inverse, for the simulated board and tests.
void encodeBoardResult(const UsbResultRecord &result, std::span<std::uint8_t, BoardResultSize> out);

} // namespace r57::usb
