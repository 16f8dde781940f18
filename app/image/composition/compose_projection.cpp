/*
 * Builds a Composition from a loaded board and a screenshot. The body becomes the handwriting
 * layer and, in strip mode, is laid into the whole board to form the base. The screenshot is
 * warped onto a stored look, the detected corners or a default rectangle, then smoothed.
 */
#include "image/composition/compose_projection.h"

#include "image/detection/is_plausible_quad.h"
#include "image/geometry/default_rectangle.h"
#include "image/pixels/overlay.h"

#include <algorithm>

namespace r57::image {

Point defaultProjectionPosition(Size display, int headerHeight) {
    // Example: a 1920 by 1080 display with a 60-pixel header gives (192, 168).
    return {static_cast<int>(0.1 * display.width),
            static_cast<int>(0.1 * display.height) + headerHeight};
}

bool ComposeProjection(BoardImage board, ComposeRequest request, Composition &out) {
    if (!request.screenshot)
        return false;
    const int shotWidth = request.screenshot->width();
    const int shotHeight = request.screenshot->height();
    const int header = board.stripMode ? board.headerHeight : 0;

    Composition c;
    const int bodyHeight = board.body.height();
    // Outside strip mode the handwriting and the base share this one raster.
    auto body = std::make_shared<const Raster>(std::move(board.body));
    c.handwriting = body;
    if (board.stripMode) {
        Raster whole = std::move(board.whole);
        // The body is laid below the header so that the base holds the whitened board.
        overlay(whole, *body, 0, header);
        c.base = std::make_shared<const Raster>(std::move(whole));
        c.handwritingPosition = {0, header};
        c.footerPosition = {0, c.base->height() - board.footer.height()};
        c.header = std::move(board.header);
        c.footer = std::move(board.footer);
    } else {
        c.base = body;
    }

    ProjectionCorners corners = request.detected;
    // A first corner at the origin means nothing was detected.
    if (corners.p[0].x == 0 && corners.p[0].y == 0)
        corners = defaultRectangle(bodyHeight, shotWidth, shotHeight);
    c.quad = toRelativeQuad(corners);
    if (request.look) {
        c.quad.p = request.look->quad;
        c.quad.origin = request.look->position;
        c.projectionPosition = request.look->position;
        // Corners are rebuilt from the look in body coordinates, so the header is taken off y.
        for (std::size_t i = 0; i < corners.p.size(); ++i)
            corners.p[i] = {request.look->position.x + request.look->quad[i].x,
                            request.look->position.y - header + request.look->quad[i].y};
    }
    c.projection = WarpToQuad(*request.screenshot, c.quad.p, request.progress);
    // Dropping this reference frees the screenshot before smoothing, unless the caller holds one.
    request.screenshot.reset();
    if (request.look) {
        c.corners = corners;
        c.projection =
            SmoothProjection(std::move(c.projection), shotWidth, shotHeight, request.kernels);
        out = std::move(c);
        return true;
    }

    const Point fallback = defaultProjectionPosition(request.display, header);
    const auto &p = corners.p;
    if ((p[0].x != 0 || p[0].y != 0) && IsPlausibleQuad(corners, shotWidth, shotHeight)) {
        // The layer's x is the smaller x of corners 0 and 3, and its y the smaller y of corners 0
        // and 1, moved down by the header.
        c.projectionPosition = {std::min(p[0].x, p[3].x), std::min(p[0].y, p[1].y) + header};
    } else {
        // Only the first corner is moved to the fallback; the other corners keep their values.
        corners.p[0] = fallback;
        c.projectionPosition = fallback;
        c.atDefaultPosition = true;
    }
    c.corners = corners;
    c.projection =
        SmoothProjection(std::move(c.projection), shotWidth, shotHeight, request.kernels);
    out = std::move(c);
    return true;
}

} // namespace r57::image
