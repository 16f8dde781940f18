/*
 * Converts the board's result record between UsbResultRecord and a fixed 19-byte big-endian
 * layout. That layout is a four-byte magic, a status byte and an error byte, six 16-bit values at
 * offsets 6 to 17, and the model variant at 18.
 */
#include "board_result.h"

#include "ports/usb_protocol.h"

#include <algorithm>
#include <array>

namespace r57::usb {

bool startsWithBoardMagic(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= BoardFileMagic.size() &&
           std::equal(BoardFileMagic.begin(), BoardFileMagic.end(), bytes.begin());
}

UsbResultRecord decodeBoardResult(std::span<const std::uint8_t> bytes) {
    // Copying into a zeroed array lets a short span decode without reading past its end: a 10-byte
    // input leaves Value3 to Value6 and ModelVariant at 0.
    std::array<std::uint8_t, BoardResultSize> b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    // Most significant byte first: bytes 0x01 0x2C at offset 6 give Value1 = 300.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
    };
    UsbResultRecord r;
    r.Magic = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) |
              (std::uint32_t{b[2]} << 8) | std::uint32_t{b[3]};
    r.Status = b[4];
    r.ErrorCode = b[5];
    r.Value1 = u16(6);
    r.Value2 = u16(8);
    r.Value3 = u16(10);
    r.Value4 = u16(12);
    r.Value5 = u16(14);
    r.Value6 = u16(16);
    r.ModelVariant = b[18];
    return r;
}

void encodeBoardResult(const UsbResultRecord &r, std::span<std::uint8_t, BoardResultSize> out) {
    const auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v >> 8);
        out[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
    };
    out[0] = static_cast<std::uint8_t>(r.Magic >> 24);
    out[1] = static_cast<std::uint8_t>((r.Magic >> 16) & 0xFF);
    out[2] = static_cast<std::uint8_t>((r.Magic >> 8) & 0xFF);
    out[3] = static_cast<std::uint8_t>(r.Magic & 0xFF);
    out[4] = r.Status;
    out[5] = r.ErrorCode;
    put16(6, r.Value1);
    put16(8, r.Value2);
    put16(10, r.Value3);
    put16(12, r.Value4);
    put16(14, r.Value5);
    put16(16, r.Value6);
    out[18] = r.ModelVariant;
}

} // namespace r57::usb
