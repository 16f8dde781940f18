#pragma once
// The warp with a choice of row loops. The fast loops only serve rows that lie
// wholly inside the image and the band; tests run every row through the
// checked loop too, to show both give the same image. The program calls
// WarpToQuad.
#include "image/warp_to_quad.h"

namespace r57::image::detail {

enum class WarpRowLoops {
    Fastest,     // the fast loops wherever a row allows them
    CheckedOnly, // the general, bounds-checked loop for every row
};

Raster warpToQuad(const Raster &src, const std::array<Point, 4> &quad, const WarpProgress &progress,
                  WarpRowLoops loops);

} // namespace r57::image::detail
