#pragma once
// What the scan and feed buttons run: the capture and feed workflows over
// the program's dialogs, the board library, the USB drives and the image
// window, which shows the composed capture. GUI thread only; everything
// given to the constructor outlives this.
#include "board_adapters/real_board_ports.h"
#include "capture/capture_workflow.h"
#include "capture/feed_workflow.h"
#include "gui/capture/qt_ui.h"
#include "gui/desktop/desktop_notifier.h"
#include "shell/image_window_ports.h"
#include "shell/main_window_adapter.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace r57::shell {

// A capture as it ended, whatever started it: its outcome, the album it was
// to join (empty: none) and the messages the main window showed meanwhile.
struct CaptureEnding {
    capture::CaptureOutcome outcome{};
    std::filesystem::path album{};
    std::vector<std::string> messages{};
};

class BoardWorkflows {
public:
    // dataFolder receives the board's image over the LAN.
    BoardWorkflows(MainWindow &main, image::ImageWindow &image, capture::QtUi &ui,
                   std::filesystem::path dataFolder);
    BoardWorkflows(const BoardWorkflows &) = delete;
    BoardWorkflows &operator=(const BoardWorkflows &) = delete;

    // Tests put a board and a clock of their own in place of the board
    // library, the drives and the system clock.
    void useBoardPorts(ports::Clock &clock, ports::LanBoardChannel &lan,
                       ports::UsbBoardChannel &usb);

    // scanButtonClick and feedButtonClick; nothing while one of them runs.
    std::optional<capture::CaptureOutcome> capture();
    std::optional<capture::FeedOutcome> feed();

    // Told of each page a capture added to an album.
    void setPageAdded(std::function<void(const std::filesystem::path &album, int number)> added) {
        m_view.setPageAdded(std::move(added));
    }

    // Told of each capture's end, after its messages were closed.
    void setCaptureEnded(std::function<void(const CaptureEnding &)> ended) {
        m_captureEnded = std::move(ended);
    }

    enum class Activity { Idle, Capturing, Feeding };
    Activity activity() const { return m_activity; }
    bool running() const { return m_activity != Activity::Idle; }
    // How the last capture ended (for tests and diagnostics).
    const std::optional<capture::CaptureOutcome> &lastCapture() const { return m_lastCapture; }

private:
    capture::WorkflowPorts ports();
    // A capture's request joins the current album when the options file
    // says so; a feed's joins none.
    capture::CaptureRequest request(bool joinAlbum);

    MainWindow &m_main;
    image::ImageWindow &m_image;
    capture::QtUi &m_ui;
    MainWindowAdapter m_window;
    ImageWindowScreenSource m_screen;
    ImageWindowScanView m_view;
    adapters::RealBoardPorts m_board;
    ports::Clock *m_clock;
    ports::LanBoardChannel *m_lan;
    ports::UsbBoardChannel *m_usb;
    desktop::BusNotifier m_notifier{desktop::BusNotifier::Delivery::Queued};
    Activity m_activity = Activity::Idle;
    std::optional<capture::CaptureOutcome> m_lastCapture;
    std::vector<std::string> m_messages; // shown during the running capture
    std::function<void(const CaptureEnding &)> m_captureEnded;
};

} // namespace r57::shell
