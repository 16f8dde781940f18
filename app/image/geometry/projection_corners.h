#pragma once
// The four corners of the projected area (conventions in board_image.h).
#include <array>

namespace r57::image {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point &, const Point &) = default;
};

// Top-left, top-right, bottom-right, bottom-left, in board-image pixels. All
// zero means that no area was found.
struct ProjectionCorners {
    std::array<Point, 4> p{};
    bool allZero() const { return p == std::array<Point, 4>{}; }
    friend bool operator==(const ProjectionCorners &, const ProjectionCorners &) = default;
};

// A quadrilateral relative to its origin: the leftmost x of the two left
// corners and the topmost y of the two top corners (ties take the top-left).
struct RelativeQuad {
    Point origin;
    std::array<Point, 4> p{}; // same order as ProjectionCorners
};

RelativeQuad toRelativeQuad(const ProjectionCorners &corners);

// Whether `point` lies inside the quadrilateral or on its edges.
bool quadContains(const ProjectionCorners &corners, Point point);

} // namespace r57::image
