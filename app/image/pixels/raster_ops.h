#pragma once
// Raster operations, one per file. Conventions for all of them:
// - Rasters are 24-bit RGB (see raster.h); (x, y) = (column, row), (0, 0) the
//   top-left pixel, x to the right, y down.
// - Rectangles are half-open: left and top included, right and bottom not.
// - Offsets place the top-left pixel of the second raster at (x, y) of the
//   first; parts outside the first raster are clipped, never an error.
// - Each operation returns a new raster or changes the one it is given; none
//   keeps a reference. Any thread, no shared state.
// Copy is the Raster copy constructor; "create filled" is Raster(w, h, colour).
#include "image/pixels/convert_to_rgb.h"
#include "image/pixels/convolve.h"
#include "image/pixels/cut_rect.h"
#include "image/pixels/overlay.h"
#include "image/pixels/resize.h"
#include "raster/raster.h"
