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
#include <optional>

namespace r57::image {

// Where the projection layer is after an adjustment by hand: the warp's
// corners relative to the layer's top-left, and that top-left in base-image
// pixels (what the image window's reshape holds).
struct ProjectionLook {
    std::array<Point, 4> quad{};
    Point position;
    friend bool operator==(const ProjectionLook &, const ProjectionLook &) = default;
};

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
    // Set: the layer is warped and placed as this look says, whatever was
    // detected (a capture adjusted earlier and composed again).
    std::optional<ProjectionLook> look;
};

// Default position of the projection layer: a tenth of the display's size,
// the header height added in strip mode.
Point defaultProjectionPosition(Size display, int headerHeight);

// Builds the layers from the loaded board, its body already whitened
// (WhitenBoardImage); the composition takes over the board's rasters.
// False (and `out` untouched) only when the request has no screenshot.
bool ComposeProjection(BoardImage board, ComposeRequest request, Composition &out);

} // namespace r57::image
