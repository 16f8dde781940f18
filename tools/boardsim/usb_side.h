#pragma once
// The board reached through a USB drive folder. start and stop run on the
// main thread; one thread of its own polls the folder every 20 ms.
#include "board_side.h"
#include "usb_board.h"

#include <atomic>
#include <thread>

namespace r57::boardsim {

class UsbSide final : public BoardSide {
public:
    UsbSide(UsbSettings settings, BoardBehaviour behaviour,
            std::shared_ptr<const std::vector<std::uint8_t>> image, const Logger &log);
    ~UsbSide() override;

    std::string start() override;
    void stop() override;
    bool failed() const override { return false; }

private:
    UsbBoard m_board;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace r57::boardsim
