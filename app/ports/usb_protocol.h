#pragma once
// What the PC and the board agree on over the board's drive: the folder, the
// file names, the file magic, the command bytes and the channel's result codes.
// The USB channel speaks it; the workflows read its codes through the ports.
#include <array>
#include <cstdint>

namespace r57::usb {

inline constexpr std::array<std::uint8_t, 4> BoardFileMagic{0x01, 0x23, 0x45, 0x67};

inline constexpr std::uint8_t BoardCommandFeed = 0x11;
inline constexpr std::uint8_t BoardCommandCapture = 0x12;
inline constexpr std::uint8_t BoardCommandCancel = 0x13;

inline constexpr const char *BoardFolderName = "cmd/";
inline constexpr const char *CommandFileName = "boardctrl.bin";
inline constexpr const char *ResultFileName = "result.bin";
inline constexpr const char *ProgressFileName = "progress.bin";
inline constexpr const char *BoardImageName = "GBImage.png";

// The volume labels of the board models, in the order they are tried.
inline constexpr std::array<const char *, 2> BoardLabels{"R-57", "R-58"};

// Bytes a slot holds; also the most read from a response file.
inline constexpr int SlotCapacity = 256;

// Results of SendBoardCommand, PostCommandFile and FetchResponseFile.
inline constexpr int ChannelServed = 0;
inline constexpr int ChannelTimeout = 1;
inline constexpr int ChannelBusy = 2;
inline constexpr int ChannelTooLong = 3;

// Results of ReadBoardResponse and ParseBoardResponse.
inline constexpr int ResponseNothing = 0;
inline constexpr int ResponseProgress = 256;
inline constexpr int ResponseResult = 257;

} // namespace r57::usb
