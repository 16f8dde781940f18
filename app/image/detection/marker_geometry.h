#pragma once
// Size and places of the four ring marks on the projector monitor.
// Coordinates are desktop pixels; places are the windows' top-left corners,
// in the order top-left, top-right, bottom-right, bottom-left.
#include "image/geometry/monitor_table.h"

#include <array>

namespace r57::image {

struct MarkerPlace {
    int x = 0;
    int y = 0;
};

struct MarkerGeometry {
    int d = 0; // ring diameter and window size
    int k = 0; // ring width
    int m = 0; // inset from the top and bottom edges
    std::array<MarkerPlace, 4> places{};
};

MarkerGeometry computeMarkerGeometry(const ScreenArea &monitor);

} // namespace r57::image
