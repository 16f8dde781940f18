#pragma once
// Cut a rectangle out of a raster (conventions in raster_ops.h).
#include "raster/raster.h"

namespace r57::image {

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;  // exclusive
    int bottom = 0; // exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// The part of `rect` that lies inside `src`; empty when they do not overlap.
Raster cutRect(const Raster &src, Rect rect);

} // namespace r57::image
