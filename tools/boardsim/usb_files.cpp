/*
 * Encodes and decodes the two binary files of the USB exchange. A command file must start with the
 * four magic bytes and carries its command in the fifth byte; the result file is always 19 bytes
 * built from a UsbResult.
 */
#include "usb_files.h"

#include <algorithm>

namespace r57::boardsim {

std::optional<std::uint8_t> readUsbCommand(std::span<const std::uint8_t> file) {
    if (file.size() < UsbFileMagic.size() + 1 ||
        !std::equal(UsbFileMagic.begin(), UsbFileMagic.end(), file.begin())) {
        return std::nullopt;
    }
    return file[UsbFileMagic.size()];
}

std::array<std::uint8_t, UsbResultSize> writeUsbResult(const UsbResult &result) {
    std::array<std::uint8_t, UsbResultSize> bytes{};
    std::copy(UsbFileMagic.begin(), UsbFileMagic.end(), bytes.begin());
    bytes[4] = result.status;
    bytes[5] = result.errorCode;
    for (std::size_t i = 0; i < result.values.size(); ++i) {
        // Each value is stored high byte first, so 0x1234 becomes 0x12, 0x34 at bytes 6+2i and
        // 7+2i; the six values fill bytes 6 to 17.
        bytes[6 + 2 * i] = static_cast<std::uint8_t>(result.values[i] >> 8);
        bytes[7 + 2 * i] = static_cast<std::uint8_t>(result.values[i] & 0xFF);
    }
    bytes[18] = result.modelVariant;
    return bytes;
}

} // namespace r57::boardsim
