#pragma once
// Plausibility of a found quadrilateral (conventions in board_image.h).
#include "image/geometry/projection_corners.h"

namespace r57::image {

// False when a top, right, bottom or left side is skewed by more than a
// fifth of the screenshot's height (top, bottom) or width (right, left).
bool IsPlausibleQuad(const ProjectionCorners &corners, int screenshotWidth, int screenshotHeight);

} // namespace r57::image
