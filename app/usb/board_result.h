#pragma once
// The board's result file, decoded. Pure; any thread.
#include <cstdint>
#include <span>

namespace r57::usb {

// Field order and widths follow the file; numbers in the file are big-endian.
struct TBoardResult {
    std::uint32_t Magic = 0;
    std::uint8_t Status = 0; // 0 success, 2 busy, 3 failed with ErrorCode
    std::uint8_t ErrorCode = 0;
    std::uint16_t Value1 = 0;
    std::uint16_t Value2 = 0;
    std::uint16_t Value3 = 0;
    std::uint16_t Value4 = 0;
    std::uint16_t Value5 = 0;
    std::uint16_t Value6 = 0;
    std::uint8_t ModelVariant = 0;

    bool operator==(const TBoardResult &) const = default;
};

// Bytes used of a result file.
inline constexpr std::size_t BoardResultSize = 19;

// True when the bytes begin with the full file magic.
bool startsWithBoardMagic(std::span<const std::uint8_t> bytes);

// Decodes the first 19 bytes; bytes the span lacks read as 0.
TBoardResult decodeBoardResult(std::span<const std::uint8_t> bytes);

// The inverse, for the simulated board and tests.
void encodeBoardResult(const TBoardResult &result, std::span<std::uint8_t, BoardResultSize> out);

} // namespace r57::usb
