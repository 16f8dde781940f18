#pragma once
// Owns the four ring marks and shows them at the corners of the projector
// monitor. Created hidden at start and never shown itself. GUI thread only.
#include "gui/image/mark_window.h"
#include "image/geometry/monitor_table.h"
#include "raster/raster.h"

#include <QWidget>

#include <array>
#include <functional>
#include <memory>

namespace r57::image {

class ProjectorMarks : public QWidget {
public:
    // monitorIndex and projectorMonitor are the main window's working values;
    // they must outlive the manager.
    ProjectorMarks(int &monitorIndex, ScreenArea &projectorMonitor);
    ~ProjectorMarks() override;

    // Run when the chosen monitor no longer exists and the choice went back to
    // the first one (the settings dialog refills its list).
    void setMonitorResetHandler(std::function<void()> handler) {
        m_onMonitorReset = std::move(handler);
    }

    // Rebuilds the four marks in the colour and shows or hides them.
    void ShowMarkers(bool show, Rgb colour);
    // Puts the shown marks back on top without activating them.
    void raiseMarkers();

    // Top-left, top-right, bottom-right, bottom-left; null before the first call.
    MarkWindow *marker(int corner) const;

private:
    int &m_monitorIndex;
    ScreenArea &m_projectorMonitor;
    std::function<void()> m_onMonitorReset;
    std::array<std::unique_ptr<MarkWindow>, 4> m_markers;
};

} // namespace r57::image
