#pragma once
// The real board behind the workflows' ports, as the program and r57cli both
// assemble it: the system clock, the board library over the LAN, the USB
// channel over the removable drives, and the folder the LAN image lands in.
// The thread that runs the workflows owns it.
#include "board_adapters/boardlink_channel.h"
#include "board_adapters/usb_board_channel.h"
#include "ports/clock.h"
#include "usb/usb_channel.h"

#include <filesystem>
#include <string>

namespace r57::adapters {

class RealBoardPorts {
public:
    // `modelText` is the main window's model text, which the USB channel
    // writes when it finds a board's drive. `dataFolder` empty: a private
    // temporary folder, made now and removed with this object (dataFolder()
    // stays empty when none could be made).
    RealBoardPorts(ports::Ui &ui, std::string &modelText, std::filesystem::path dataFolder = {});
    ~RealBoardPorts();
    RealBoardPorts(const RealBoardPorts &) = delete;
    RealBoardPorts &operator=(const RealBoardPorts &) = delete;

    const std::filesystem::path &dataFolder() const { return m_dataFolder; }

    ports::SystemClock clock;
    BoardlinkChannel lan;
    usb::UsbChannel usbChannel;
    UsbBoardChannelAdapter usb;

private:
    std::filesystem::path m_dataFolder;
    bool m_ownsDataFolder = false;
};

} // namespace r57::adapters
