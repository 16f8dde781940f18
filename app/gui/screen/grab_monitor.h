#pragma once
// The screenshot of one monitor of the table, as a 24-bit RGB raster in the
// monitor's device pixels. GUI thread only.
#include "gui/screen/screenshot_backend.h"
#include "image/geometry/monitor_table.h"
#include "raster/raster.h"

#include <QString>

#include <chrono>
#include <string>

namespace r57::image {

struct GrabSource {
    ScreenshotBackend backend = ScreenshotBackend::X11;
    QString portalBus; // bus connection name for the portal; empty: the session bus
    std::chrono::milliseconds portalTimeout{30000};
};

// The way the environment asks for (screenshotBackend()), on the session bus.
GrabSource defaultGrabSource();

// 0 done, 1 failed: the index names no filled entry, no screen matches the
// entry, or the grab is null, all black or refused. `out` is untouched on
// failure.
int GrabMonitor(const MonitorTable &table, int index, Raster &out, const GrabSource &source);
// The same; on failure `why` says what failed, in words for a terminal.
int GrabMonitor(const MonitorTable &table, int index, Raster &out, const GrabSource &source,
                std::string &why);
int GrabMonitor(const MonitorTable &table, int index, Raster &out);

} // namespace r57::image
