// The reshapes of the projection adjuster: a corner or an edge moved by a
// drag or an arrow key, under the plausibility, move and size limits.
#include "image/window_model/projection_adjuster.h"

#include "image/detection/is_plausible_quad.h"

#include <algorithm>
#include <cstdlib>

namespace r57::image {

namespace {

int topOf(const ProjectionCorners &c) {
    // These give the outer bounds of the quadrilateral: the higher of the two top corners, the
    // lower bottom, the leftmost left and the rightmost right. nudge moves an edge from these
    // bounds.
    return std::min(c.p[0].y, c.p[1].y);
}
int bottomOf(const ProjectionCorners &c) {
    return std::max(c.p[2].y, c.p[3].y);
}
int leftOf(const ProjectionCorners &c) {
    return std::min(c.p[0].x, c.p[3].x);
}
int rightOf(const ProjectionCorners &c) {
    return std::max(c.p[1].x, c.p[2].x);
}

// Right corners right of the left ones, bottom corners below the top ones:
// a quadrilateral turned over on itself has no picture to warp onto.
bool keepsItsOrder(const ProjectionCorners &c) {
    return c.p[1].x > c.p[0].x && c.p[2].x > c.p[3].x && c.p[3].y > c.p[0].y && c.p[2].y > c.p[1].y;
}

} // namespace

AdjustResult ProjectionAdjuster::reshapeCorner(int layer, Point target) {
    AdjustResult rejected;
    // Rejections still ask for a redisplay and change no state, so the caller redraws the
    // unchanged handles.
    rejected.redisplay = true;
    const ProjectionCorners c = m_handles.corners();
    const auto k = static_cast<std::size_t>(cornerOfHandle(layer));
    ProjectionCorners shaped = c;
    shaped.p[k] = target;
    // The whole quadrilateral with the new corner must pass IsPlausibleQuad against the screenshot
    // size before anything else is checked.
    if (!IsPlausibleQuad(shaped, m_screenshot.width, m_screenshot.height)) {
        rejected.outcome = AdjustOutcome::Implausible;
        return rejected;
    }
    // The adjacent edges: top or bottom across, left or right down.
    const bool top = layer == kHandleTopLeft || layer == kHandleTopRight;
    const bool left = layer == kHandleTopLeft || layer == kHandleBottomLeft;
    // across is the width of the horizontal edge the corner is on, and down is the height of its
    // vertical edge. A move further than a fifth of either is refused: with a top edge 500 wide, a
    // top corner may move at most 100 in x.
    const int across = top ? c.p[1].x - c.p[0].x : c.p[2].x - c.p[3].x;
    const int down = left ? c.p[3].y - c.p[0].y : c.p[2].y - c.p[1].y;
    // The differences are taken in long long so that extreme targets cannot overflow int.
    const long long mx = std::llabs(static_cast<long long>(c.p[k].x) - target.x);
    const long long my = std::llabs(static_cast<long long>(c.p[k].y) - target.y);
    if (static_cast<double>(mx) > 0.2 * across || static_cast<double>(my) > 0.2 * down) {
        rejected.outcome = AdjustOutcome::MoveLimit;
        return rejected;
    }
    const Snapshot before = snapshot();
    m_handles.placeCorner(layer, target);
    // Both adjacent edge handles are recentred, measured from the moved corner k. Any layer other
    // than the three named corners is treated as bottom-left.
    const int from = static_cast<int>(k);
    switch (layer) {
    case kHandleTopLeft:
        m_handles.recentre(kHandleTop, from);
        m_handles.recentre(kHandleLeft, from);
        break;
    case kHandleTopRight:
        m_handles.recentre(kHandleTop, from);
        m_handles.recentre(kHandleRight, from);
        break;
    case kHandleBottomRight:
        m_handles.recentre(kHandleRight, from);
        m_handles.recentre(kHandleBottom, from);
        break;
    default:
        m_handles.recentre(kHandleBottom, from);
        m_handles.recentre(kHandleLeft, from);
        break;
    }
    return finishReshape(before);
}

AdjustResult ProjectionAdjuster::reshapeEdge(int layer, Point target, int extent) {
    const bool acrossHeight = layer == kHandleTop || layer == kHandleBottom;
    const int reference = acrossHeight ? m_reference.height : m_reference.width;
    // extent is the new size across the edge. It is compared with the reference height for top and
    // bottom and with the width for left and right, so a reference height of 800 admits 600 to
    // 1000.
    if (extent < 0.75 * reference || extent > 1.25 * reference) {
        AdjustResult rejected;
        rejected.outcome = AdjustOutcome::SizeLimit;
        rejected.redisplay = true;
        return rejected;
    }
    const Snapshot before = snapshot();
    HandleSet &h = m_handles;
    // The edge's two corner handles and its edge handle move together by one delta, so their
    // offsets along the edge are kept.
    auto moveY = [&](int a, int b, int c, int dy) {
        for (int l : {a, b, c})
            h.at(l).y += dy;
    };
    auto moveX = [&](int a, int b, int c, int dx) {
        for (int l : {a, b, c})
            h.at(l).x += dx;
    };
    switch (layer) {
    case kHandleTop: {
        const int highest =
            std::min({h.at(kHandleTopLeft).y, h.at(kHandleTop).y, h.at(kHandleTopRight).y});
        // The highest of the three tops lands on target.y. Only target's coordinate across the
        // edge is used.
        moveY(kHandleTopLeft, kHandleTop, kHandleTopRight, target.y - highest);
        // Only the perpendicular edges change length, so they are recentred, each measured from
        // its corner on the moved side.
        h.recentre(kHandleLeft, 0);
        h.recentre(kHandleRight, 1);
        break;
    }
    case kHandleBottom: {
        // A handle's top plus 18 gives its bottom side, so the lowest handle's bottom lands on
        // target.y.
        const int lowest = std::max({h.at(kHandleBottomRight).y, h.at(kHandleBottom).y,
                                     h.at(kHandleBottomLeft).y}) +
                           kHandleSize;
        moveY(kHandleBottomRight, kHandleBottom, kHandleBottomLeft, target.y - lowest);
        h.recentre(kHandleLeft, 3);
        h.recentre(kHandleRight, 2);
        break;
    }
    case kHandleLeft: {
        const int leftmost =
            std::min({h.at(kHandleTopLeft).x, h.at(kHandleLeft).x, h.at(kHandleBottomLeft).x});
        moveX(kHandleTopLeft, kHandleLeft, kHandleBottomLeft, target.x - leftmost);
        h.recentre(kHandleTop, 0);
        h.recentre(kHandleBottom, 3);
        break;
    }
    default: {
        const int rightmost =
            std::max({h.at(kHandleTopRight).x, h.at(kHandleRight).x, h.at(kHandleBottomRight).x}) +
            kHandleSize;
        moveX(kHandleTopRight, kHandleRight, kHandleBottomRight, target.x - rightmost);
        h.recentre(kHandleTop, 1);
        h.recentre(kHandleBottom, 2);
        break;
    }
    }
    return finishReshape(before);
}

// The layer follows the moved side (its top-left is the handles' origin),
// takes the new quadrilateral's size and is kept inside the bounds without
// the strip margins.
AdjustResult ProjectionAdjuster::finishReshape(const Snapshot &before) {
    const Point origin = m_handles.origin();
    const std::array<Point, 4> quad = toRelativeQuad(m_handles.corners()).p;
    // A move to where the quadrilateral already is puts back the exact handles and adds no undo
    // step. This includes recentring that changes neither the quad nor the origin.
    if (origin == before.position && quad == toRelativeQuad(before.handles.corners()).p) {
        m_handles = before.handles;
        AdjustResult same;
        same.outcome = AdjustOutcome::NoChange;
        same.redisplay = true;
        return same;
    }
    // The order is checked on the new handles. This rejection and the one below restore
    // before.handles, so a refused move leaves no trace.
    if (!keepsItsOrder(m_handles.corners())) {
        m_handles = before.handles;
        AdjustResult rejected;
        rejected.outcome = AdjustOutcome::Implausible;
        rejected.redisplay = true;
        return rejected;
    }
    // A shape larger than the image could not be kept inside it.
    const Size span = quadSpan(quad);
    // The span may exceed m_mapping's aLeft..aRight and aTop..aBottom ranges by up to 2. For
    // example, a range of 0..999 allows a width up to 1001.
    if (span.width > m_mapping.aRight - m_mapping.aLeft + 2 ||
        span.height > m_mapping.aBottom - m_mapping.aTop + 2) {
        m_handles = before.handles;
        AdjustResult rejected;
        rejected.outcome = AdjustOutcome::SizeLimit;
        rejected.redisplay = true;
        return rejected;
    }
    // State changes only here, after every check. clampTo may move the layer, alignHandles then
    // runs on the clamped position, and the snapshot from before the change becomes the undo step.
    m_position = origin;
    m_size = span;
    clampTo(0, 0);
    alignHandles();
    pushUndo(before);
    AdjustResult r;
    r.outcome = AdjustOutcome::Reshaped;
    r.redisplay = true;
    r.reshape = Reshape{quad, m_position, m_size};
    return r;
}

AdjustResult ProjectionAdjuster::nudge(int dx, int dy) {
    if (!m_active || m_projectionPressed || !m_handlesShown || !isHandleLayer(m_selected))
        return {};
    const ProjectionCorners c = m_handles.corners();
    const int layer = m_selected;
    if (isCornerHandle(layer)) {
        // A zero move of a corner is ignored outright, instead of reaching finishReshape's
        // NoChange result.
        if (dx == 0 && dy == 0)
            return {};
        const Point corner = c.p[static_cast<std::size_t>(cornerOfHandle(layer))];
        return reshapeCorner(layer, {corner.x + dx, corner.y + dy});
    }
    // An edge moves along its own axis only; the extent is what a drag's
    // outline would give with the edge at the new place.
    switch (layer) {
    case kHandleTop: {
        // The edge moves from its outer bound by the key's delta, and extent is the distance to
        // the opposite bound. Top 100, bottom 900 and dy −5 give y 95 and extent 805.
        const int y = topOf(c) + dy;
        return dy == 0 ? AdjustResult{} : reshapeEdge(layer, {0, y}, bottomOf(c) - y);
    }
    case kHandleBottom: {
        const int y = bottomOf(c) + dy;
        return dy == 0 ? AdjustResult{} : reshapeEdge(layer, {0, y}, y - topOf(c));
    }
    case kHandleLeft: {
        const int x = leftOf(c) + dx;
        return dx == 0 ? AdjustResult{} : reshapeEdge(layer, {x, 0}, rightOf(c) - x);
    }
    default: {
        const int x = rightOf(c) + dx;
        return dx == 0 ? AdjustResult{} : reshapeEdge(layer, {x, 0}, x - leftOf(c));
    }
    }
}

} // namespace r57::image
