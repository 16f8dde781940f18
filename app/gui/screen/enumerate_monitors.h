#pragma once
// The system's screens as a monitor table. GUI thread only.
#include "image/geometry/monitor_table.h"

#include <vector>

namespace r57::image {

// The screens in the order the windowing system lists them.
std::vector<ScreenArea> systemScreens();

// Rebuilds the table from the screens: 0 done, 2 failed (no GUI application).
int EnumerateMonitors(MonitorTable &table);

} // namespace r57::image
