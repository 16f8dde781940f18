#pragma once
// Where one monitor lies in a picture of the whole desktop. The desktop is
// the union of the table's monitors; the picture may be scaled against the
// table's coordinates (a compositor's screenshot is in device pixels), so
// the monitor's rectangle is scaled by the picture's size over the union's.
#include "image/geometry/monitor_table.h"

#include <optional>

namespace r57::image {

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelRect &, const PixelRect &) = default;
};

// The smallest rectangle holding every filled entry of the table; nothing
// when no entry is filled.
std::optional<PixelRect> desktopArea(const MonitorTable &table);

// Monitor `index` within a desktop picture of imageWidth x imageHeight,
// clipped to the picture; nothing when the index names no filled entry or
// the monitor lies outside the picture.
std::optional<PixelRect> monitorCropRect(const MonitorTable &table, int index, int imageWidth,
                                         int imageHeight);

} // namespace r57::image
