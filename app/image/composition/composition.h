#pragma once
// The layers of a composed board image (conventions in board_image.h):
// what the image window shows and what every save, print and full-screen
// view merges. Positions are in base-image pixels.
#include "image/geometry/projection_corners.h"
#include "raster/raster.h"

#include <memory>

namespace r57::image {

struct Composition {
    // The whitened board; in strip mode the whole image with the whitened
    // body in place. Drawn first, opaque.
    std::shared_ptr<const Raster> base;
    // Layer 0: the warped, smoothed screenshot; transparency off.
    Raster projection;
    Point projectionPosition;
    // Layer 1: the whitened body; pure white is transparent. Shares the base
    // raster outside strip mode.
    std::shared_ptr<const Raster> handwriting;
    Point handwritingPosition;
    // Layers 10 and 11 (strip mode only): opaque.
    Raster header;
    Raster footer;
    Point footerPosition;
    // The corners the composition used: the detected ones, or the default
    // rectangle when nothing was found; the top-left becomes the default
    // position when the layer went there.
    ProjectionCorners corners;
    // The warp's quadrilateral, relative to its origin (for the handles).
    RelativeQuad quad;
    bool atDefaultPosition = false;
};

} // namespace r57::image
