/*
 * Runs a UsbBoard on a thread of its own. start prepares the folder, and only on success launches
 * a loop that polls the board every 20 ms with the seconds since the loop began. stop sets the
 * flag and joins the thread; the destructor calls stop, so the thread does not outlive the board
 * it uses.
 */
#include "usb_side.h"

#include <chrono>

namespace r57::boardsim {

UsbSide::UsbSide(UsbSettings settings, BoardBehaviour behaviour,
                 std::shared_ptr<const std::vector<std::uint8_t>> image, const Logger &log)
    : m_board(std::move(settings), std::move(behaviour), std::move(image), log) {
}

UsbSide::~UsbSide() {
    stop();
}

std::string UsbSide::start() {
    if (std::string error = m_board.prepare(); !error.empty()) {
        return error;
    }
    m_thread = std::thread([this] {
        const auto origin = std::chrono::steady_clock::now();
        while (!m_stop.load()) {
            const std::chrono::duration<double> now = std::chrono::steady_clock::now() - origin;
            m_board.poll(now.count());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    return {};
}

void UsbSide::stop() {
    // The flag is set before the join, so the loop exits within one sleep; the join is skipped
    // when start failed or the thread was already joined.
    m_stop.store(true);
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

} // namespace r57::boardsim
