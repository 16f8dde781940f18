#pragma once
// Building the layers after a capture (conventions in board_image.h): the
// screenshot is warped onto the detected area (or a default rectangle),
// smoothed and placed under the handwriting.
#include "image/composition/composition.h"
#include "image/composition/load_board_image.h"
#include "image/composition/smooth_projection.h"
#include "image/geometry/fit_display_size.h"
#include "image/geometry/warp_to_quad.h"

#include <memory>

namespace r57::image {

struct ComposeRequest {
    // The projector screenshot. Composing lets go of its reference once the
    // warp is done, so the screenshot is freed before the smoothing unless
    // the caller keeps its own (as the image window does, for later warps).
    std::shared_ptr<const Raster> screenshot;
    // As Detect left them; all zero means nothing was found.
    ProjectionCorners detected;
    // The display's size in screen pixels; a tenth of it is the default
    // position (used as image pixels).
    Size display;
    SmoothingKernels kernels;
    WarpProgress progress;
};

// Default position of the projection layer: a tenth of the display's size,
// the header height added in strip mode.
Point defaultProjectionPosition(Size display, int headerHeight);

// Builds the layers from the loaded board, its body already whitened
// (WhitenBoardImage); the composition takes over the board's rasters.
// False (and `out` untouched) only when the request has no screenshot.
bool ComposeProjection(BoardImage board, ComposeRequest request, Composition &out);

} // namespace r57::image
