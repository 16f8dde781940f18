/*
 * Tracks the manual move and reshape of the projection layer as a small state machine over press,
 * move and release. press decides whether the pointer is inside the quadrilateral and whether a
 * handle was hit. move either drags the rubber band (handles) or moves the layer, clamped to the
 * mapping's area. release measures the band and hands corner and edge drags to reshapeCorner or
 * reshapeEdge. A snapshot of handles, position and size taken at press is pushed for undo by
 * endMove only if the state changed. Each event carries its DisplayMapping, which is stored for
 * screen points and clamping.
 */
#include "image/window_model/projection_adjuster.h"

#include <algorithm>
#include <cstdlib>

namespace r57::image {

// Opposite handles share a cursor: the two ends of each diagonal, top/bottom, and left/right.
Cursor cursorForLayer(int layer) {
    switch (layer) {
    case kHandleTopLeft:
    case kHandleBottomRight:
        return Cursor::SizeNWSE;
    case kHandleTop:
    case kHandleBottom:
        return Cursor::SizeNS;
    case kHandleTopRight:
    case kHandleBottomLeft:
        return Cursor::SizeNESW;
    case kHandleRight:
    case kHandleLeft:
        return Cursor::SizeWE;
    default:
        return Cursor::Default;
    }
}

Point DisplayMapping::toScreen(Point p) const {
    // The cast truncates toward zero. Example: x 10, scale 1.5 and origin 3 give 18.
    return {static_cast<int>(p.x * scaleWidth + originX),
            static_cast<int>(p.y * scaleHeight + originY)};
}

AdjusterSetup adjusterSetup(const Composition &c, Size screenshot) {
    AdjusterSetup s;
    s.projectionPosition = c.projectionPosition;
    s.projectionSize = {c.projection.width(), c.projection.height()};
    s.quad = c.quad.p;
    s.screenshot = screenshot;
    // Without a base image, the image size stays default and magnifierSource returns nothing.
    if (c.base)
        s.image = {c.base->width(), c.base->height()};
    s.headerHeight = c.header.height();
    s.footerHeight = c.footer.height();
    return s;
}

namespace {

// The larger of the two sides across the top and bottom edges, and across
// the left and right edges.
int sideHeight(const ProjectionCorners &c) {
    // Corners run 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left, as the band code treats
    // them. The larger of the left and right side heights is taken.
    return std::max(c.p[3].y - c.p[0].y, c.p[2].y - c.p[1].y);
}
int sideWidth(const ProjectionCorners &c) {
    return std::max(c.p[1].x - c.p[0].x, c.p[2].x - c.p[3].x);
}

bool mappingUsable(const DisplayMapping &m) {
    // release divides by these scales for edge extents, so non-positive scales are refused there.
    return m.scaleWidth > 0 && m.scaleHeight > 0;
}

} // namespace

void ProjectionAdjuster::layOut(const AdjusterSetup &s) {
    // Clearing first empties the history and hides the handles before the new set-up is taken.
    clear();
    m_active = true;
    m_position = s.projectionPosition;
    m_size = s.projectionSize;
    // The setup size becomes the reference that edge drags are measured against.
    m_reference = s.projectionSize;
    m_screenshot = s.screenshot;
    m_image = s.image;
    m_header = s.headerHeight;
    m_footer = s.footerHeight;
    m_handles = HandleSet::around(m_position, s.quad);
    alignHandles();
    // The state resetToDetected returns to.
    m_detected = snapshot();
}

void ProjectionAdjuster::clear() {
    *this = ProjectionAdjuster{};
}

void ProjectionAdjuster::alignHandles() {
    const Point o = m_handles.origin();
    // Shifts the whole handle set so its origin sits on the layer's top-left.
    m_handles.shift(m_position.x - o.x, m_position.y - o.y);
}

namespace {

// Where a layer of `length` starting at `at` belongs between `low` and
// `high`: it may stand 2 pixels over `high`; one too long for the room
// keeps its start at `low` rather than being pushed out before it.
int fitBetween(int at, int length, int low, int high) {
    // Example with low 0 and high 100: at 95, length 20 goes to 82. Length 120 gives -18, which
    // the final max raises to 0.
    if (at < low)
        at = low;
    if (at + length > high)
        at = high - length + 2;
    return std::max(at, low);
}

} // namespace

// Keeps the layer inside the bounds less `top` and `bottom` margins. A layer
// taller than the room between the margins keeps to the bounds alone, so it
// covers a strip rather than leaving the image.
void ProjectionAdjuster::clampTo(int top, int bottom) {
    const DisplayMapping &m = m_mapping;
    m_position.x = fitBetween(m_position.x, m_size.width, m.aLeft, m.aRight);
    // Uses the same 2-pixel slack as fitBetween when testing whether the layer fits between the
    // margins.
    const bool fits = m_size.height <= m.aBottom - bottom - (m.aTop + top) + 2;
    m_position.y = fits ? fitBetween(m_position.y, m_size.height, m.aTop + top, m.aBottom - bottom)
                        : fitBetween(m_position.y, m_size.height, m.aTop, m.aBottom);
}

std::array<Point, 4> ProjectionAdjuster::bandCorners(Point pointer) const {
    std::array<Point, 4> c = m_handles.corners().p;
    switch (m_pressedLayer) {
    case kHandleTopLeft:
    case kHandleTopRight:
    case kHandleBottomRight:
    case kHandleBottomLeft:
        // A corner handle replaces one corner. Edge handles below move both corners of their edge
        // along one axis only.
        c[static_cast<std::size_t>(cornerOfHandle(m_pressedLayer))] = pointer;
        break;
    case kHandleTop:
        c[0].y = c[1].y = pointer.y;
        break;
    case kHandleBottom:
        c[2].y = c[3].y = pointer.y;
        break;
    case kHandleLeft:
        c[0].x = c[3].x = pointer.x;
        break;
    case kHandleRight:
        c[1].x = c[2].x = pointer.x;
        break;
    default:
        break;
    }
    return c;
}

void ProjectionAdjuster::drawBand(Point pointer) {
    setBand(bandCorners(pointer));
}

void ProjectionAdjuster::setBand(const std::array<Point, 4> &c) {
    std::array<Point, 5> band;
    for (std::size_t i = 0; i < 4; ++i)
        band[i] = m_mapping.toScreen(c[i]);
    // The repeated first point closes the drawn outline. The image-pixel corners are kept for
    // outline().
    band[4] = band[0];
    m_band = band;
    m_bandCorners = c;
}

std::optional<std::array<Point, 4>> ProjectionAdjuster::outline() const {
    if (!m_band)
        return std::nullopt;
    return m_bandCorners;
}

AdjustResult ProjectionAdjuster::press(int layer, MouseButton button, int x, int y,
                                       const DisplayMapping &mapping) {
    if (!m_active)
        return {};
    AdjustResult r;
    // A press during a running move ends it first, pushing undo if it changed. r keeps that result
    // unless the press lands inside the quadrilateral.
    if (m_projectionPressed)
        r = endMove(AdjustOutcome::None);
    // Hidden handles cannot be hit; a stale index must not start a reshape.
    if (isHandleLayer(layer) && !m_handlesShown)
        layer = kProjectionLayer;
    m_pressedLayer = layer;
    // Any non-negative layer other than the projection and handwriting layers counts as a handle.
    m_handlePressed = layer >= 0 && layer != kProjectionLayer && layer != kHandwritingLayer;
    m_mapping = mapping;
    m_projectionPressed = false;
    m_pointer = {x, y};
    m_pressPoint = m_pointer;
    // The quadrilateral, not the layer's rectangle: a press on the paper
    // beside a slanted side must not take the projection along.
    if (quadContains(m_handles.corners(), m_pointer)) {
        m_projectionPressed = true;
        r.outcome = AdjustOutcome::Pressed;
        r.redisplay = true;
        // A right press inside hides the handles and takes no move snapshot. move ignores right
        // drags.
        if (button == MouseButton::Right) {
            m_rightButton = true;
            m_handlesShown = false;
            return r;
        }
        m_rightButton = false;
        // Example: a press at (100, 50) on a layer at (80, 40) gives offset (-20, -10).
        m_offset = {m_position.x - x, m_position.y - y};
        m_handlesShown = true;
        m_moveStart = snapshot();
    }
    if (m_handlePressed) {
        m_cursor = cursorForLayer(layer);
        setBand(m_handles.corners().p); // the outline as it stands
        // The selected handle for nudge changes only when the press was also inside the
        // quadrilateral.
        if (isHandleLayer(layer) && m_projectionPressed)
            m_selected = layer;
        r.redisplay = true;
    }
    return r;
}

AdjustResult ProjectionAdjuster::move(int x, int y, const DisplayMapping &mapping) {
    if (!m_active || !m_projectionPressed || m_rightButton)
        return {};
    m_mapping = mapping;
    // Either coordinate at 0 means the pointer left the image. Cancelling still pushes undo if the
    // layer had moved.
    if (x == 0 || y == 0)
        return endMove(AdjustOutcome::Cancelled);
    m_pointer = {x, y};
    AdjustResult r;
    r.redisplay = true;
    if (m_handlePressed) {
        drawBand(m_pointer);
        r.outcome = AdjustOutcome::Dragging;
        return r;
    }
    // Continuing the example, a move to (130, 70) puts the layer at (110, 60) before clamping.
    m_position = {x + m_offset.x, y + m_offset.y};
    clampTo(m_header, m_footer);
    alignHandles();
    r.outcome = AdjustOutcome::Moved;
    return r;
}

AdjustResult ProjectionAdjuster::endMove(AdjustOutcome outcome) {
    // Only a changed state is pushed. Callers that must not push reset m_moveStart before calling.
    if (m_moveStart && !(*m_moveStart == snapshot()))
        pushUndo(*m_moveStart);
    m_moveStart.reset();
    m_projectionPressed = false;
    m_handlePressed = false;
    m_band.reset();
    m_cursor = Cursor::Default;
    AdjustResult r;
    r.outcome = outcome;
    r.redisplay = true;
    return r;
}

AdjustResult ProjectionAdjuster::leave() {
    if (!m_active)
        return {};
    const bool busy = m_projectionPressed || m_band || m_cursor != Cursor::Default;
    AdjustResult r = endMove(AdjustOutcome::Cancelled);
    // When nothing was going on, the result is emptied so no redisplay is asked for.
    if (!busy)
        r = {};
    return r;
}

AdjustResult ProjectionAdjuster::release(MouseButton button, int x, int y,
                                         const DisplayMapping &mapping) {
    if (!m_active)
        return {};
    m_mapping = mapping;
    // The cursor resets even when nothing was pressed.
    m_cursor = Cursor::Default;
    if (!m_projectionPressed)
        return {};
    const int layer = m_pressedLayer;
    const bool handleDrag = m_handlePressed && !m_rightButton && button != MouseButton::Right;
    // Projection moves, right buttons, leaving the image and unusable mappings all end here. A
    // changed plain move reports Moved.
    if (!handleDrag || x == 0 || y == 0 || !mappingUsable(mapping)) {
        const bool moved = m_moveStart && !(*m_moveStart == snapshot());
        AdjustResult r = endMove(AdjustOutcome::NoChange);
        if (moved && !handleDrag)
            r.outcome = AdjustOutcome::Moved;
        return r;
    }
    // The outline where the button came up.
    const Point pointer{x, y};
    if (pointer == m_pressPoint) {
        // A click on a handle is no drag: the corner stays where it is, not
        // where in the handle the pointer happened to be.
        m_moveStart.reset();
        return endMove(AdjustOutcome::NoChange);
    }
    drawBand(pointer);
    const std::array<Point, 5> band = *m_band;
    // Dropping the snapshot makes endMove push nothing for this handle drag.
    m_moveStart.reset();
    AdjustResult done = endMove(AdjustOutcome::NoChange);

    // Band sizes in screen pixels, the larger of the two opposite sides.
    const int w = std::max(band[1].x - band[0].x, band[2].x - band[3].x);
    const int h = std::max(band[3].y - band[0].y, band[2].y - band[1].y);
    const ProjectionCorners c = m_handles.corners();
    if (isCornerHandle(layer)) {
        const Point corner = c.p[static_cast<std::size_t>(cornerOfHandle(layer))];
        if (mapping.toScreen(corner) == mapping.toScreen(pointer))
            return done;
    } else if (layer == kHandleTop || layer == kHandleBottom) {
        // Within 2 screen pixels counts as no change. Example: side 200 at scale 0.5 gives 100; a
        // band height of 101 is within 2 pixels, so nothing changes.
        if (std::abs(static_cast<int>(sideHeight(c) * mapping.scaleHeight) - h) <= 2)
            return done;
    } else if (layer == kHandleLeft || layer == kHandleRight) {
        if (std::abs(static_cast<int>(sideWidth(c) * mapping.scaleWidth) - w) <= 2)
            return done;
    }
    if (w == 0 && h == 0)
        return done;
    if (isCornerHandle(layer))
        return reshapeCorner(layer, pointer);
    if (isEdgeHandle(layer)) {
        const bool acrossHeight = layer == kHandleTop || layer == kHandleBottom;
        // The band extent converted back to image pixels. Example: h 150 at scale 0.5 gives 300.
        const int extent = acrossHeight ? static_cast<int>(h / mapping.scaleHeight)
                                        : static_cast<int>(w / mapping.scaleWidth);
        return reshapeEdge(layer, pointer, extent);
    }
    return done;
}

std::optional<Rect> ProjectionAdjuster::magnifierSource() const {
    if (!m_projectionPressed || m_rightButton || !isHandleLayer(m_pressedLayer) ||
        m_image.width <= 0 || m_image.height <= 0)
        return std::nullopt;
    const int w = std::min(kMagnifierSource, m_image.width);
    const int h = std::min(kMagnifierSource, m_image.height);
    // Example: image 1000 x 800 with the pointer at (10, 790) gives the rectangle 0, 760 to 40,
    // 800. An image 30 wide shrinks the square's width to 30.
    const int left = std::clamp(m_pointer.x - w / 2, 0, m_image.width - w);
    const int top = std::clamp(m_pointer.y - h / 2, 0, m_image.height - h);
    return Rect{left, top, left + w, top + h};
}

} // namespace r57::image
