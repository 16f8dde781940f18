#pragma once
// Resize of a whole raster to a given size.
//
// Resampling, per axis:
// - shrinking (or keeping the size): area average. Each destination pixel is
//   the mean of the source area it covers, partial source pixels weighted by
//   the covered fraction; halving is exactly the mean of each 2 x 2 block.
// - growing: bilinear interpolation between source pixel centres, edges
//   clamped.
// Pixel centres are at (x + 0.5, y + 0.5) in both rasters. Results are
// rounded to the nearest integer; keeping the size returns an exact copy.
// Any thread; no shared state.
#include "raster/raster.h"

namespace r57::image {

// Returns an empty raster when src is empty or width or height is not positive.
Raster resize(const Raster &src, int width, int height);

} // namespace r57::image
