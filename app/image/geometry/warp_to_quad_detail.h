#pragma once
// The warp with a choice of row loops and threads. The fast loops only serve
// rows that lie wholly inside the image and the band; tests run every row
// through the checked loop too, and the bands on one thread, to show each
// gives the same image. The program calls WarpToQuad.
#include "image/geometry/warp_to_quad.h"

namespace r57::image::detail {

enum class WarpRowLoops {
    Fastest,     // the fast loops wherever a row allows them
    CheckedOnly, // the general, bounds-checked loop for every row
};

enum class WarpThreads {
    Available, // a second thread takes bands when the machine has a second core
    One,
};

Raster warpToQuad(const Raster &src, const std::array<Point, 4> &quad, const WarpProgress &progress,
                  WarpRowLoops loops, WarpThreads threads = WarpThreads::Available);

} // namespace r57::image::detail
