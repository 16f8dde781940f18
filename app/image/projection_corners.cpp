/*
 * Moves four projection corners so that the smaller x of corners 0 and 3 and the smaller y of
 * corners 0 and 1 become the origin, which is kept.
 */
#include "image/projection_corners.h"

#include <algorithm>

namespace r57::image {

RelativeQuad toRelativeQuad(const ProjectionCorners &c) {
    RelativeQuad q;
    q.origin = {std::min(c.p[0].x, c.p[3].x), std::min(c.p[0].y, c.p[1].y)};
    for (std::size_t i = 0; i < 4; ++i)
        q.p[i] = {c.p[i].x - q.origin.x, c.p[i].y - q.origin.y};
    return q;
}

} // namespace r57::image
