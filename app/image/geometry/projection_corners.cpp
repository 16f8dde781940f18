/*
 * Rebases corners onto their top-left origin, and tests containment by even-odd ray casting with
 * an exact check for points on an edge.
 */
#include "image/geometry/projection_corners.h"

#include <algorithm>

namespace r57::image {

RelativeQuad toRelativeQuad(const ProjectionCorners &c) {
    RelativeQuad q;
    q.origin = {std::min(c.p[0].x, c.p[3].x), std::min(c.p[0].y, c.p[1].y)};
    for (std::size_t i = 0; i < 4; ++i)
        q.p[i] = {c.p[i].x - q.origin.x, c.p[i].y - q.origin.y};
    return q;
}

bool quadContains(const ProjectionCorners &c, Point point) {
    const auto px = static_cast<long long>(point.x);
    const auto py = static_cast<long long>(point.y);
    bool inside = false;
    for (std::size_t i = 0, j = 3; i < 4; j = i++) {
        const Point a = c.p[i];
        const Point b = c.p[j];
        // Zero means the point is collinear with the edge; together with the bounding-box test it
        // means the point lies on that edge.
        const long long cross = (b.x - a.x) * (py - a.y) - (b.y - a.y) * (px - a.x);
        if (cross == 0 && px >= std::min(a.x, b.x) && px <= std::max(a.x, b.x) &&
            py >= std::min(a.y, b.y) && py <= std::max(a.y, b.y))
            return true;
        // Crossings of a ray to the right; each edge counts its lower end only.
        if ((a.y > py) != (b.y > py)) {
            // Example: square (0,0), (10,0), (10,10), (0,10) and point (5,5). Only the edges at x
            // = 10 and x = 0 straddle y = 5, and only the first lies to the right, so inside flips
            // once.
            const bool leftOfEdge = (b.y > a.y) ? cross > 0 : cross < 0;
            if (leftOfEdge)
                inside = !inside;
        }
    }
    return inside;
}

} // namespace r57::image
