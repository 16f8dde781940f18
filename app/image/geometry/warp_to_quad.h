#pragma once
// Warp of the projector screenshot onto the found quadrilateral
// (conventions in board_image.h).
#include "image/geometry/projection_corners.h"
#include "raster/raster.h"

#include <array>
#include <functional>

namespace r57::image {

// Called after each tenth of the source rows (about ten times a warp).
using WarpProgress = std::function<void()>;

// Maps `src` onto the quadrilateral `quad` (relative points, see
// RelativeQuad; order top-left, top-right, bottom-right, bottom-left) and
// returns an image of the quadrilateral's bounding size, white outside it.
// - An axis-parallel rectangle is a plain resize to p[1].x x p[3].y.
// - Otherwise each source pixel is mapped forward, along straight lines
//   between the left and right edges, into an image at twice the source
//   resolution; a one-pixel gap after a mapped pixel takes its colour
//   (never before a row's first pixel), isolated unwritten pixels inside the
//   area take a written neighbour's colour, and the result is resized (area
//   average) to the quadrilateral's size.
// An empty source, or a quadrilateral of zero width or height, gives an
// empty raster.
Raster WarpToQuad(const Raster &src, const std::array<Point, 4> &quad,
                  const WarpProgress &progress = {});

} // namespace r57::image
