/*
 * Implements the Qt module's display grab: newDisplayGrab returns a ScreenSource that, on each
 * capture, makes sure a Qt application exists, lists the monitors and grabs the one chosen at
 * construction into the caller's raster. The application is created lazily at the first capture,
 * only when none exists, and the grab owns it for its own lifetime. Each failure prints one
 * "r57cli:" line on stderr and returns false.
 */
#include "module_application.h"
#include "qt_parts.h"

#include "gui/screen/enumerate_monitors.h"
#include "gui/screen/grab_monitor.h"
#include "platform/system/environment.h"

#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace r57::cli {

namespace {

// The screens are read through Qt, which needs a GUI application object. A
// display that cannot be opened falls back to the offscreen platform, whose
// black screen the grab then refuses, rather than ending the process.
std::unique_ptr<QGuiApplication> guiApplication() {
    // An existing application is reused, and none is made.
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // A QT_QPA_PLATFORM the user set is kept; otherwise X11 is tried when DISPLAY is set and
    // Wayland when not, each followed by offscreen.
    if (!platform::isEnvironmentSet("QT_QPA_PLATFORM")) {
        platform::setEnvironment("QT_QPA_PLATFORM", platform::isEnvironmentSet("DISPLAY")
                                                        ? "xcb;offscreen"
                                                        : "wayland;offscreen");
    }
    return makeModuleApplication<QGuiApplication>();
}

class DisplayGrab final : public ports::ScreenSource {
public:
    explicit DisplayGrab(int monitor) : m_monitor(monitor) {}

    bool CaptureProjectorDisplay(image::Raster &screenshot) override {
        if (!m_app && QCoreApplication::instance() == nullptr) {
            m_app = guiApplication();
        }
        image::MonitorTable table;
        if (image::EnumerateMonitors(table) != 0) {
            std::fprintf(stderr, "r57cli: the display's monitors could not be listed\n");
            return false;
        }
        // The count is capped at the table's capacity, so the 0-based m_monitor can never index
        // past the table.
        const int monitors = std::min(table.count, image::MonitorTableCapacity);
        if (m_monitor < 0 || m_monitor >= monitors) {
            std::fprintf(stderr, "r57cli: no monitor %d (the display has %d)\n", m_monitor,
                         monitors);
            return false;
        }
        std::string why;
        if (image::GrabMonitor(table, m_monitor, screenshot, image::defaultGrabSource(), why) !=
            0) {
            std::fprintf(stderr, "r57cli: the screen of monitor %d could not be grabbed: %s\n",
                         m_monitor, why.c_str());
            return false;
        }
        return true;
    }

private:
    int m_monitor;
    std::unique_ptr<QGuiApplication> m_app;
};

} // namespace

// The caller owns the returned grab and must delete it.
ports::ScreenSource *newDisplayGrab(int monitor) {
    return new DisplayGrab(monitor);
}

} // namespace r57::cli
