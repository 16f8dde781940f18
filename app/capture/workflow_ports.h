#pragma once
// Everything a board workflow borrows from its front end: the ports, the
// texts and the main window's working values. All references must outlive
// the workflow. GUI thread only.
#include "capture/scan_view.h"
#include "capture/working_values.h"
#include "config/ini_settings.h"
#include "ports/board_channel.h"
#include "ports/clipboard.h"
#include "ports/clock.h"
#include "ports/desktop_notifier.h"
#include "ports/main_window.h"
#include "ports/ui.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace r57::capture {

struct WorkflowPorts {
    ports::Ui &ui;
    ports::Clock &clock;
    ports::MainWindow &mainWindow;
    ports::LanBoardChannel &lan;
    ports::UsbBoardChannel &usb;
    const config::TextCatalogue &texts;
    WorkingValues &values;
    // Where a LAN capture receives the board's image (the data folder).
    std::filesystem::path dataFolder;
    // Shows a capture when its request asks for it; none in r57cli.
    ScanView *view;
    // Tells of the tasks that finish without a window; none: not told.
    ports::DesktopNotifier *notifier = nullptr;
    // Where the copy task puts a capture; none: it fails.
    ports::Clipboard *clipboard = nullptr;
};

// Waits in 10 ms steps of the clock, letting the Ui process its pending
// events after each, so the user interface stays alive. Ends early when the
// Ui asks the command to stop; false then.
bool waitWithEvents(WorkflowPorts &ports, std::chrono::milliseconds duration);

// Waits as above until done() holds or limit has passed; true when it held.
// A stop request ends the wait too (false; ask stopRequested()).
bool waitUntil(WorkflowPorts &ports, const std::function<bool()> &done,
               std::chrono::milliseconds limit);

inline bool stopRequested(const WorkflowPorts &ports) {
    return ports.ui.stopRequested();
}

// Looks for the board's USB drive up to five times, 100 ms apart.
bool lookForBoardDrive(WorkflowPorts &ports);

// The device label for the current model text.
void showDevice(WorkflowPorts &ports);

} // namespace r57::capture
