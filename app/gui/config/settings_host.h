#pragma once
// What the settings dialog needs from the main window: its working values,
// the image window's monitor table, the mark button and the keep-visible
// timer. The main window implements it; tests use a fake. GUI thread only.
#include "capture/working_values.h"
#include "image/geometry/monitor_table.h"

#include <filesystem>
#include <string>

namespace r57::config {

class SettingsHost {
public:
    virtual ~SettingsHost() = default;

    virtual capture::WorkingValues &workingValues() = 0;
    // The image window's monitor table and its rebuild (EnumerateMonitors).
    virtual image::MonitorTable &monitorTable() = 0;
    virtual void rebuildMonitorTable() = 0;
    // Places the capture, mark, feed and settings buttons and shows them.
    virtual void placeMainButtons() = 0;
    virtual void setMarkButtonGlyph(int colourIndex) = 0;
    virtual void ToggleMarks() = 0;
    virtual void stopKeepVisibleTimer() = 0;
    virtual void startKeepVisibleTimer() = 0;
    // Puts the main window and the marks back on top.
    virtual void raiseMainAndMarks() = 0;
    // Queues the start-up completion for the main window.
    virtual void postStartupComplete() = 0;
    // A topmost message box titled with the confirmation caption.
    virtual void showMessage(const std::string &text) = 0;
    // The program's options beside the settings file (program_options.h).
    virtual std::filesystem::path optionsFile() const = 0;
};

} // namespace r57::config
