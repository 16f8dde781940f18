#pragma once
// Where the full-screen view shows the merged image (conventions in
// board_image.h): as wide as the screen, or as tall when the screen is too
// low for that, centred on black.
#include "image/geometry/fit_display_size.h"
#include "image/geometry/projection_corners.h"

namespace r57::image {

// `ratio` is the shown height / width (displayAspectRatio). A ratio or a
// screen that is not positive gives an empty size.
Size FullScreenDisplaySize(int screenWidth, int screenHeight, double ratio);

// Top-left of `display` centred in `window`, halves truncated toward zero.
Point centredOrigin(Size window, Size display);

} // namespace r57::image
