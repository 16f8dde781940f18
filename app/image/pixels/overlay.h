#pragma once
// Lay one raster over another (conventions in raster_ops.h).
#include "raster/raster.h"

#include <optional>

namespace r57::image {

// Copies `top` into `base` with its top-left pixel at (x, y), clipped to
// `base`. Pixels of `top` equal to `key` are skipped, so `base` shows through
// (a colour key). `base` keeps its size.
void overlay(Raster &base, const Raster &top, int x, int y, std::optional<Rgb> key = {});

} // namespace r57::image
