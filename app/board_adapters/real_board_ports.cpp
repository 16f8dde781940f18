/*
 * Builds the real board's ports. When no data folder is given, it makes a private temporary one
 * that the destructor removes.
 */
#include "real_board_ports.h"

#include "platform/system/folders.h"

#include <system_error>
#include <utility>

namespace r57::adapters {

// The members are declared in the order clock, lan, usbChannel, usb, so each exists before the
// next one takes it.
RealBoardPorts::RealBoardPorts(ports::Ui &ui, std::string &modelText,
                               std::filesystem::path dataFolder)
    : usbChannel({ui, clock, modelText}), usb(usbChannel), m_dataFolder(std::move(dataFolder)) {
    if (m_dataFolder.empty()) {
        m_dataFolder = platform::makePrivateTempFolder("r57cli.");
        m_ownsDataFolder = !m_dataFolder.empty();
    }
}

RealBoardPorts::~RealBoardPorts() {
    if (m_ownsDataFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(m_dataFolder, ignored);
    }
}

} // namespace r57::adapters
