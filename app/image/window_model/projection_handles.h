#pragma once
// The eight handles around the projection layer (conventions in
// board_image.h): display layers 2 to 9, each an 18 x 18 square placed by
// its top-left (StartX, StartY) in base-image pixels. Every handle lies
// inside the quadrilateral: a corner handle touches its corner, an edge
// handle touches the middle of its edge and is centred along it.
#include "image/geometry/fit_display_size.h"
#include "image/geometry/projection_corners.h"

#include <array>

namespace r57::image {

inline constexpr int kHandleSize = 18; // width and height of a handle picture

// Layer indexes of the display.
enum DisplayLayer : int {
    kProjectionLayer = 0,
    kHandwritingLayer = 1,
    kHandleTopLeft = 2,
    kHandleTop = 3,
    kHandleTopRight = 4,
    kHandleRight = 5,
    kHandleBottomRight = 6,
    kHandleBottom = 7,
    kHandleBottomLeft = 8,
    kHandleLeft = 9,
    kHeaderLayer = 10,
    kFooterLayer = 11
};

bool isHandleLayer(int layer);       // 2..9
bool isCornerHandle(int layer);      // 2, 4, 6, 8
bool isEdgeHandle(int layer);        // 3, 5, 7, 9
int cornerOfHandle(int cornerLayer); // 0..3 in ProjectionCorners order

struct HandleSet {
    std::array<Point, 8> start{}; // layers 2..9

    Point &at(int layer) { return start[static_cast<std::size_t>(layer - kHandleTopLeft)]; }
    const Point &at(int layer) const {
        return start[static_cast<std::size_t>(layer - kHandleTopLeft)];
    }

    // Handles around a quadrilateral given relative to `position` (the
    // layer's top-left): corners on the corners, edge handles centred.
    static HandleSet around(Point position, const std::array<Point, 4> &quad);

    // The quadrilateral's corners: top-left (x2, y2), top-right (x4 + 18,
    // y4), bottom-right (x6 + 18, y6 + 18), bottom-left (x8, y8 + 18).
    ProjectionCorners corners() const;

    // (The smaller x of handles 2 and 8, the smaller y of handles 2 and 4):
    // where the projection layer's top-left belongs.
    Point origin() const;

    // Puts a corner handle so that its outer corner is at `corner`.
    void placeCorner(int cornerLayer, Point corner);

    // Centres an edge handle on its edge: along the edge, half the corners'
    // difference (truncated toward zero) from corner `fromCorner` (0..3);
    // across it, touching the edge.
    void recentre(int edgeLayer, int fromCorner);

    void shift(int dx, int dy);

    friend bool operator==(const HandleSet &, const HandleSet &) = default;
};

// The bounding size of a quadrilateral: the size WarpToQuad gives it.
Size quadSpan(const std::array<Point, 4> &quad);

} // namespace r57::image
