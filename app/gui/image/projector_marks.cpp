/*
 * Owns four ring windows for the projector monitor: ShowMarkers rebuilds them, takes their size
 * and places from the marker geometry of the chosen screen, and writes that screen back into the
 * main window's referenced values; raiseMarkers and marker then work on the windows last built.
 */
#include "projector_marks.h"

#include "gui/screen/enumerate_monitors.h"
#include "image/detection/marker_geometry.h"

namespace r57::image {

ProjectorMarks::ProjectorMarks(int &monitorIndex, ScreenArea &projectorMonitor)
    : m_monitorIndex(monitorIndex), m_projectorMonitor(projectorMonitor) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(204, 34);
}

ProjectorMarks::~ProjectorMarks() = default;

void ProjectorMarks::ShowMarkers(bool show, Rgb colour) {
    // Each call destroys the previous four windows and makes new hidden ones, so a pointer from
    // marker() is invalid after the next call.
    for (auto &m : m_markers) {
        m = std::make_unique<MarkWindow>();
    }
    const std::vector<ScreenArea> screens = systemScreens();
    // An index at or past the end, such as 2 with two screens, falls back to 0 and runs the reset
    // handler; with no screens the new marks stay hidden.
    if (m_monitorIndex < 0 || static_cast<std::size_t>(m_monitorIndex) + 1 > screens.size()) {
        m_monitorIndex = 0;
        if (m_onMonitorReset) {
            m_onMonitorReset();
        }
    }
    if (screens.empty()) {
        return;
    }
    m_projectorMonitor = screens[static_cast<std::size_t>(m_monitorIndex)];
    const MarkerGeometry g = computeMarkerGeometry(m_projectorMonitor);
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        MarkWindow &marker = *m_markers[i];
        marker.setRing(g.d, g.k, colour);
        marker.move(g.places[i].x, g.places[i].y);
        marker.setVisible(show);
    }
}

void ProjectorMarks::raiseMarkers() {
    for (auto &m : m_markers) {
        if (m && m->isVisible()) {
            m->raise();
        }
    }
}

MarkWindow *ProjectorMarks::marker(int corner) const {
    if (corner < 0 || corner >= static_cast<int>(m_markers.size())) {
        return nullptr;
    }
    return m_markers[static_cast<std::size_t>(corner)].get();
}

} // namespace r57::image
