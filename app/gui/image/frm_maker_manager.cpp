/*
 * Places the corner marker windows on the projector monitor. ShowMarkers creates every marker
 * afresh and falls back to the first monitor when the stored index is out of range. It then writes
 * the chosen screen into the caller's monitor area before sizing and moving the markers from that
 * screen's geometry.
 */
#include "frm_maker_manager.h"

#include "gui/screen/enumerate_monitors.h"
#include "image/detection/marker_geometry.h"

namespace r57::image {

// Both references are bound to the caller's variables, which must outlive this window; ShowMarkers
// writes to both.
TfrmMakerManager::TfrmMakerManager(int &monitorIndex, ScreenArea &projectorMonitor)
    : m_monitorIndex(monitorIndex), m_projectorMonitor(projectorMonitor) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    resize(204, 34);
}

TfrmMakerManager::~TfrmMakerManager() = default;

void TfrmMakerManager::ShowMarkers(bool show, Rgb colour) {
    for (auto &m : m_markers) {
        m = std::make_unique<TfrmMarker>();
    }
    const std::vector<ScreenArea> screens = systemScreens();
    // With three screens, index 3 fails (3 + 1 > 3) and becomes 0. The reset callback, when set,
    // lets the caller know.
    if (m_monitorIndex < 0 || static_cast<std::size_t>(m_monitorIndex) + 1 > screens.size()) {
        m_monitorIndex = 0;
        if (m_onMonitorReset) {
            m_onMonitorReset();
        }
    }
    // The index is reset before this test, so with no screens it is left at 0, and the new markers
    // are never moved or shown.
    if (screens.empty()) {
        return;
    }
    m_projectorMonitor = screens[static_cast<std::size_t>(m_monitorIndex)];
    const MarkerGeometry g = computeMarkerGeometry(m_projectorMonitor);
    for (std::size_t i = 0; i < m_markers.size(); ++i) {
        TfrmMarker &marker = *m_markers[i];
        marker.setRing(g.d, g.k, colour);
        marker.move(g.places[i].x, g.places[i].y);
        marker.setVisible(show);
    }
}

void TfrmMakerManager::raiseMarkers() {
    for (auto &m : m_markers) {
        if (m && m->isVisible()) {
            m->raise();
        }
    }
}

TfrmMarker *TfrmMakerManager::marker(int corner) const {
    if (corner < 0 || corner >= static_cast<int>(m_markers.size())) {
        return nullptr;
    }
    return m_markers[static_cast<std::size_t>(corner)].get();
}

} // namespace r57::image
