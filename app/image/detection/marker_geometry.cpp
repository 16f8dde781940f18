/*
 * Sizes the ring marks from the monitor and anchors them so that the right and bottom windows end
 * exactly at the monitor's right edge and at the inset above its bottom.
 */
#include "marker_geometry.h"

namespace r57::image {

MarkerGeometry computeMarkerGeometry(const ScreenArea &monitor) {
    const double w = monitor.width;
    const double h = monitor.height;
    MarkerGeometry g;
    // Truncation toward zero, factor by factor as the detection expects.
    g.d = static_cast<int>(w * 0.03 * 0.9);
    g.k = static_cast<int>(w * 0.005 * 0.9);
    g.m = static_cast<int>(h * 0.022);
    const int l = monitor.left;
    const int t = monitor.top;
    const int right = l + monitor.width - g.d;
    const int bottom = t + monitor.height - g.d - g.m;
    g.places = {MarkerPlace{l, t + g.m}, MarkerPlace{right, t + g.m}, MarkerPlace{right, bottom},
                MarkerPlace{l, bottom}};
    return g;
}

} // namespace r57::image
