/*
 * Places the eight handle squares of the projection quadrilateral and reads the quadrilateral back
 * from them. Corner handles are stored by their top-left but set and read by the outer corner they
 * touch, so placeCorner and corners() undo each other. Edge handles are derived from the corners
 * by recentre, which must therefore run after the corners are placed. HandleSet keeps all eight
 * positions in one array indexed by layer minus kHandleTopLeft.
 */
#include "image/window_model/projection_handles.h"

#include <algorithm>

namespace r57::image {

bool isHandleLayer(int layer) {
    return layer >= kHandleTopLeft && layer <= kHandleLeft;
}

bool isCornerHandle(int layer) {
    // Corner layers are the even ones because corners and edges alternate upward from
    // kHandleTopLeft (2).
    return isHandleLayer(layer) && layer % 2 == 0;
}

bool isEdgeHandle(int layer) {
    return isHandleLayer(layer) && layer % 2 == 1;
}

int cornerOfHandle(int cornerLayer) {
    // Maps layers 2, 4, 6 and 8 to corners 0, 1, 2 and 3.
    return (cornerLayer - kHandleTopLeft) / 2;
}

HandleSet HandleSet::around(Point position, const std::array<Point, 4> &quad) {
    HandleSet h;
    for (int corner = 0; corner < 4; ++corner) {
        const Point &q = quad[static_cast<std::size_t>(corner)];
        h.placeCorner(kHandleTopLeft + 2 * corner, {position.x + q.x, position.y + q.y});
    }
    // The four corners must already be placed, because recentre reads them through corners(). Each
    // edge is measured from the first corner of its pair (a in recentre).
    h.recentre(kHandleTop, 0);
    h.recentre(kHandleRight, 1);
    h.recentre(kHandleBottom, 3);
    h.recentre(kHandleLeft, 0);
    return h;
}

ProjectionCorners HandleSet::corners() const {
    const Point tl = at(kHandleTopLeft), tr = at(kHandleTopRight);
    const Point br = at(kHandleBottomRight), bl = at(kHandleBottomLeft);
    ProjectionCorners c;
    c.p = {tl, Point{tr.x + kHandleSize, tr.y}, Point{br.x + kHandleSize, br.y + kHandleSize},
           Point{bl.x, bl.y + kHandleSize}};
    return c;
}

Point HandleSet::origin() const {
    return {std::min(at(kHandleTopLeft).x, at(kHandleBottomLeft).x),
            std::min(at(kHandleTopLeft).y, at(kHandleTopRight).y)};
}

void HandleSet::placeCorner(int cornerLayer, Point c) {
    switch (cornerLayer) {
    case kHandleTopLeft:
        at(cornerLayer) = c;
        break;
    case kHandleTopRight:
        at(cornerLayer) = {c.x - kHandleSize, c.y};
        break;
    case kHandleBottomRight:
        at(cornerLayer) = {c.x - kHandleSize, c.y - kHandleSize};
        break;
    case kHandleBottomLeft:
        at(cornerLayer) = {c.x, c.y - kHandleSize};
        break;
    default:
        break;
    }
}

void HandleSet::recentre(int edgeLayer, int fromCorner) {
    // The two corners of each edge, in corner order.
    int a = 0, b = 1;
    switch (edgeLayer) {
    case kHandleTop:
        a = 0, b = 1;
        break;
    case kHandleRight:
        a = 1, b = 2;
        break;
    case kHandleBottom:
        a = 3, b = 2;
        break;
    case kHandleLeft:
        a = 0, b = 3;
        break;
    default:
        return;
    }
    const ProjectionCorners c = corners();
    // With an odd difference, the truncated half depends on which end it is measured from. From x
    // 0 to 5 gives 2, and from 5 to 0 gives 3, so callers pass the corner the position is measured
    // from. A fromCorner that is not on the edge falls back to a.
    const Point from = c.p[static_cast<std::size_t>(fromCorner == b ? b : a)];
    const Point to = c.p[static_cast<std::size_t>(fromCorner == b ? a : b)];
    const Point mid{from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2};
    const int half = kHandleSize / 2;
    switch (edgeLayer) {
    case kHandleTop:
        // The offsets put the handle's outer side on the midpoint. Right and bottom subtract the
        // full 18, while top and left keep the midpoint's coordinate.
        at(edgeLayer) = {mid.x - half, mid.y};
        break;
    case kHandleRight:
        at(edgeLayer) = {mid.x - kHandleSize, mid.y - half};
        break;
    case kHandleBottom:
        at(edgeLayer) = {mid.x - half, mid.y - kHandleSize};
        break;
    default:
        at(edgeLayer) = {mid.x, mid.y - half};
        break;
    }
}

void HandleSet::shift(int dx, int dy) {
    for (Point &p : start)
        p = {p.x + dx, p.y + dy};
}

Size quadSpan(const std::array<Point, 4> &quad) {
    int minX = quad[0].x, maxX = quad[0].x, minY = quad[0].y, maxY = quad[0].y;
    for (const Point &q : quad) {
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
    }
    // The span is max minus min with no extra pixel: corners at x 10 and 110 give width 100.
    return {maxX - minX, maxY - minY};
}

} // namespace r57::image
