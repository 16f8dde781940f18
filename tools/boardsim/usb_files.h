#pragma once
// The files the board and the PC exchange in cmd/ on the board's drive, as
// the board writes and reads them. Written here from the board's side on
// purpose: the program keeps its own reading, so a misread byte shows up
// between the two instead of passing both.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace r57::boardsim {

inline constexpr const char *UsbCommandFolder = "cmd";
inline constexpr const char *UsbCommandFile = "boardctrl.bin";
inline constexpr const char *UsbResultFile = "result.bin";
inline constexpr const char *UsbProgressFile = "progress.bin";
inline constexpr const char *UsbImageFile = "GBImage.png"; // at the drive's root

inline constexpr std::uint8_t UsbFeed = 0x11;
inline constexpr std::uint8_t UsbCapture = 0x12;
inline constexpr std::uint8_t UsbCancel = 0x13;

// Both the command file and the result file begin with these bytes.
inline constexpr std::array<std::uint8_t, 4> UsbFileMagic{0x01, 0x23, 0x45, 0x67};

// The command byte of a command file: the magic and one byte. Nothing when
// the file is shorter or starts otherwise.
std::optional<std::uint8_t> readUsbCommand(std::span<const std::uint8_t> file);

struct UsbResult {
    std::uint8_t status = 0; // 0 done, 1 cancelled, 2 busy, 3 failed with errorCode
    std::uint8_t errorCode = 0;
    std::array<std::uint16_t, 6> values{};
    std::uint8_t modelVariant = 0;
};

inline constexpr std::size_t UsbResultSize = 19;

// The result file: the magic, status, error code, six values big-endian and
// the model's variant character.
std::array<std::uint8_t, UsbResultSize> writeUsbResult(const UsbResult &result);

} // namespace r57::boardsim
