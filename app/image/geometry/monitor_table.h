#pragma once
// The table of the system's monitors that the image window keeps: up to ten
// entries in the order the system lists its screens. Rectangles are in
// desktop coordinates (logical pixels), right and bottom exclusive.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace r57::image {

inline constexpr int MonitorTableCapacity = 10;
inline constexpr std::uint32_t MonitorPrimaryFlag = 1;

struct MonitorEntry {
    int number = 0; // 1-based position in the enumeration; 0 marks an empty entry
    std::string deviceName;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    std::uintptr_t handle = 0;
    std::uint32_t flags = 0;
    std::intptr_t context = 0;
};

struct MonitorTable {
    int count = 0; // number of screens the system reported, even beyond the capacity
    std::array<MonitorEntry, MonitorTableCapacity> entries{};
};

// One screen as the system reports it.
struct ScreenArea {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool primary = false;
};

// Clears the table and fills it from the screens in their order; the device
// names are DISPLAY1, DISPLAY2, ...
void fillMonitorTable(MonitorTable &table, const std::vector<ScreenArea> &screens);

// The first filled entry whose rectangle contains (x, y), or -1.
int monitorContaining(const MonitorTable &table, int x, int y);

} // namespace r57::image
