/*
 * Rejects a quadrilateral whose opposite corners along a side differ by more than 20 % of the
 * screenshot, computed in long long so extreme int coordinates cannot overflow.
 */
#include "image/detection/is_plausible_quad.h"

#include <cstdlib>

namespace r57::image {

bool IsPlausibleQuad(const ProjectionCorners &c, int screenshotWidth, int screenshotHeight) {
    const double w = 0.2 * screenshotWidth;
    const double h = 0.2 * screenshotHeight;
    const auto &p = c.p;
    auto d = [](int a, int b) { return std::abs(static_cast<long long>(a) - b); };
    return !(d(p[0].y, p[1].y) > h || d(p[1].x, p[2].x) > w || d(p[2].y, p[3].y) > h ||
             d(p[3].x, p[0].x) > w);
}

} // namespace r57::image
