/*
 * Maps a monitor-table entry onto a picture of the whole desktop. desktopArea forms the bounding
 * box of all filled entries. monitorCropRect scales the entry's edges from that box to the
 * picture's pixel size and clips them to the picture.
 */
#include "monitor_crop.h"

#include <algorithm>
#include <cstdint>

namespace r57::image {

namespace {

bool filledEntry(const MonitorTable &table, int index) {
    return index >= 0 && index < MonitorTableCapacity && index < table.count &&
           table.entries[static_cast<std::size_t>(index)].number != 0;
}

// offset * pixels / extent, truncated; 64 bits so that large desktops
// cannot overflow.
int scaled(int offset, int pixels, int extent) {
    return static_cast<int>(static_cast<std::int64_t>(offset) * pixels / extent);
}

} // namespace

std::optional<PixelRect> desktopArea(const MonitorTable &table) {
    std::optional<PixelRect> area;
    int right = 0;
    int bottom = 0;
    for (int i = 0; i < MonitorTableCapacity; ++i) {
        if (!filledEntry(table, i)) {
            continue;
        }
        const MonitorEntry &e = table.entries[static_cast<std::size_t>(i)];
        if (!area) {
            // The first filled entry seeds the box and later entries only widen it, so the entries
            // need not be in any order.
            area = PixelRect{e.left, e.top, 0, 0};
            right = e.right;
            bottom = e.bottom;
            continue;
        }
        area->left = std::min(area->left, e.left);
        area->top = std::min(area->top, e.top);
        right = std::max(right, e.right);
        bottom = std::max(bottom, e.bottom);
    }
    if (area) {
        area->width = right - area->left;
        area->height = bottom - area->top;
    }
    return area;
}

std::optional<PixelRect> monitorCropRect(const MonitorTable &table, int index, int imageWidth,
                                         int imageHeight) {
    if (!filledEntry(table, index) || imageWidth <= 0 || imageHeight <= 0) {
        return std::nullopt;
    }
    const std::optional<PixelRect> desktop = desktopArea(table);
    if (!desktop || desktop->width <= 0 || desktop->height <= 0) {
        return std::nullopt;
    }
    // Example: monitors at x 0..1920 and 1920..3840, each 1080 high, with a 7680x2160 picture. The
    // second monitor's edges scale to 1920*7680/3840 = 3840 and 7680, giving a crop at (3840,0) of
    // size 3840x2160.
    const MonitorEntry &e = table.entries[static_cast<std::size_t>(index)];
    // Both edges are scaled, so neighbouring monitors share their border.
    const int left =
        std::clamp(scaled(e.left - desktop->left, imageWidth, desktop->width), 0, imageWidth);
    const int right =
        std::clamp(scaled(e.right - desktop->left, imageWidth, desktop->width), 0, imageWidth);
    const int top =
        std::clamp(scaled(e.top - desktop->top, imageHeight, desktop->height), 0, imageHeight);
    const int bottom =
        std::clamp(scaled(e.bottom - desktop->top, imageHeight, desktop->height), 0, imageHeight);
    // A rectangle that is empty after clipping means the monitor lies outside the picture.
    if (right <= left || bottom <= top) {
        return std::nullopt;
    }
    return PixelRect{left, top, right - left, bottom - top};
}

} // namespace r57::image
