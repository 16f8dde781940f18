/*
 * Builds the fallback area as an axis-aligned rectangle at the origin. A screenshot height of zero
 * or less gives width 0.
 */
#include "image/geometry/default_rectangle.h"

namespace r57::image {

ProjectionCorners defaultRectangle(int boardHeight, int screenshotWidth, int screenshotHeight) {
    ProjectionCorners c;
    const int h = static_cast<int>(boardHeight * 0.9 * 0.8);
    const int w =
        screenshotHeight > 0
            ? static_cast<int>(h * (static_cast<double>(screenshotWidth) / screenshotHeight) * 1.0)
            : 0;
    c.p = {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}};
    return c;
}

} // namespace r57::image
