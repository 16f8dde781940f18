/*
 * Maps recognised word boxes from screenshot pixels onto the composed image by interpolating
 * inside the placement's quadrilateral, then shifts them by its position; scaleWords rescales
 * corners that are already placed.
 */
#include "text/word_placement.h"

namespace r57::text {

PointF mapScreenshotPoint(const ScreenshotPlacement &placement, PointF at) {
    const auto &q = placement.quad;
    // v moves down the left and right edges and u moves across between them; a point at (width,
    // height) gives v = u = 1 and lands on quad[2].
    const double v = at.y / placement.height;
    const double u = at.x / placement.width;
    const PointF left{q[0].x + (q[3].x - q[0].x) * v, q[0].y + (q[3].y - q[0].y) * v};
    const PointF right{q[1].x + (q[2].x - q[1].x) * v, q[1].y + (q[2].y - q[1].y) * v};
    return {placement.position.x + left.x + (right.x - left.x) * u,
            placement.position.y + left.y + (right.y - left.y) * u};
}

PlacedWords placeWords(const RecognisedWords &words, const ScreenshotPlacement &placement) {
    PlacedWords placed;
    // A zero size would divide by zero in mapScreenshotPoint, so nothing is placed.
    if (placement.width <= 0 || placement.height <= 0) {
        return placed;
    }
    placed.reserve(words.size());
    for (const RecognisedWord &word : words) {
        const WordBox &b = word.box;
        if (word.text.empty() || b.width <= 0 || b.height <= 0) {
            continue;
        }
        // Each corner is mapped on its own, so under a warp the box becomes a general
        // quadrilateral rather than a rectangle.
        const double left = b.x;
        const double top = b.y;
        const double right = b.x + b.width;
        const double bottom = b.y + b.height;
        placed.push_back({word.text,
                          {mapScreenshotPoint(placement, {left, top}),
                           mapScreenshotPoint(placement, {right, top}),
                           mapScreenshotPoint(placement, {right, bottom}),
                           mapScreenshotPoint(placement, {left, bottom})}});
    }
    return placed;
}

PlacedWords scaleWords(PlacedWords words, double scaleX, double scaleY) {
    for (PlacedWord &word : words) {
        for (PointF &corner : word.corners) {
            corner = {corner.x * scaleX, corner.y * scaleY};
        }
    }
    return words;
}

} // namespace r57::text
