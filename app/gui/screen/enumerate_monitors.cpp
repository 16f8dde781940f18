/*
 * Reads Qt's screen list into ScreenAreas and a monitor table. Without a QGuiApplication both give
 * nothing, and EnumerateMonitors then clears the table and returns 2.
 */
#include "enumerate_monitors.h"

#include <QGuiApplication>
#include <QScreen>

namespace r57::image {

std::vector<ScreenArea> systemScreens() {
    std::vector<ScreenArea> result;
    if (qGuiApp == nullptr) {
        return result;
    }
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        // Only the screen that Qt reports as primary is flagged.
        result.push_back({g.x(), g.y(), g.width(), g.height(), screen == primary});
    }
    return result;
}

int EnumerateMonitors(MonitorTable &table) {
    if (qGuiApp == nullptr) {
        table = MonitorTable{};
        return 2;
    }
    fillMonitorTable(table, systemScreens());
    return 0;
}

} // namespace r57::image
