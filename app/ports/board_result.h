#pragma once
// The record a USB board leaves in its result file, as the board channel
// port hands it over; decoding and encoding are the USB channel's.
#include <cstdint>

namespace r57::ports {

// Field order and widths follow the file; numbers in the file are big-endian.
struct UsbResultRecord {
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

    bool operator==(const UsbResultRecord &) const = default;
};

} // namespace r57::ports
