/*
 * Rebuilds the table from the reported screens, then answers which filled entry holds a desktop
 * point.
 */
#include "monitor_table.h"

namespace r57::image {

void fillMonitorTable(MonitorTable &table, const std::vector<ScreenArea> &screens) {
    table = MonitorTable{};
    int number = 0;
    for (const ScreenArea &screen : screens) {
        ++number;
        // Screens past the tenth get no entry but still raise count at the end, so count can
        // exceed the filled entries.
        if (number > MonitorTableCapacity) {
            continue;
        }
        MonitorEntry &entry = table.entries[static_cast<std::size_t>(number - 1)];
        entry.number = number;
        entry.deviceName = "DISPLAY" + std::to_string(number);
        entry.left = screen.left;
        entry.top = screen.top;
        entry.right = screen.left + screen.width;
        entry.bottom = screen.top + screen.height;
        // The handle is the 1-based position, not a system handle.
        entry.handle = static_cast<std::uintptr_t>(number);
        entry.flags = screen.primary ? MonitorPrimaryFlag : 0;
    }
    table.count = static_cast<int>(screens.size());
}

int monitorContaining(const MonitorTable &table, int x, int y) {
    for (int i = 0; i < MonitorTableCapacity; ++i) {
        const MonitorEntry &e = table.entries[static_cast<std::size_t>(i)];
        // Entries with number 0 are skipped. With overlapping rectangles, the lowest index wins. A
        // point on the right or bottom edge is outside.
        if (e.number != 0 && e.left <= x && x < e.right && e.top <= y && y < e.bottom) {
            return i;
        }
    }
    return -1;
}

} // namespace r57::image
