#pragma once
// The projection area used when no marks were found (conventions in
// board_image.h).
#include "image/geometry/projection_corners.h"

namespace r57::image {

// A rectangle from (0, 0) whose height is 0.9 x 0.8 of the board body's
// height and whose width follows the screenshot's aspect ratio.
ProjectionCorners defaultRectangle(int boardHeight, int screenshotWidth, int screenshotHeight);

} // namespace r57::image
