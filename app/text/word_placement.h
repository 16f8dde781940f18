#pragma once
// Carries the words of a screenshot through the warp that lays the screenshot onto the board
// (warp_to_quad.h): a screenshot point (u, v) lands on the quadrilateral at the point that
// divides its left and right edges at v / height and the line between them at u / width, then
// moves with the layer's position. Any thread.
#include "image/geometry/projection_corners.h"
#include "text/recognised_word.h"

namespace r57::text {

// Where the screenshot of `width` x `height` pixels lies: its warp quadrilateral (relative
// corners) and the layer's top-left in composed-image pixels.
struct ScreenshotPlacement {
    int width = 0;
    int height = 0;
    std::array<image::Point, 4> quad{};
    image::Point position;
};

// The composed-image point of screenshot point `at`.
PointF mapScreenshotPoint(const ScreenshotPlacement &placement, PointF at);

// Every word with its box's corners mapped; words with no text or an empty box are left out,
// and nothing comes of a screenshot without size.
PlacedWords placeWords(const RecognisedWords &words, const ScreenshotPlacement &placement);

// The words on an image scaled by `scaleX`, `scaleY` (the output size's scaling).
PlacedWords scaleWords(PlacedWords words, double scaleX, double scaleY);

} // namespace r57::text
