#pragma once
// 3 x 3 integer convolution with a divisor (conventions in raster_ops.h).
#include "raster/raster.h"

#include <array>

namespace r57::image {

struct Kernel3x3 {
    // Row by row, top-left first; weights[4] is the centre.
    std::array<int, 9> weights{1, 1, 1, 1, 1, 1, 1, 1, 1};
    int divisor = 9;
    friend bool operator==(const Kernel3x3 &, const Kernel3x3 &) = default;
};

// Each channel of each output pixel is sum(weight * neighbour) / divisor,
// the quotient truncated toward zero, then clamped to 0..255. Neighbours
// outside the raster repeat the nearest edge pixel. A divisor of 0 counts
// as 1. The result has the size of `src`.
Raster convolve3x3(const Raster &src, const Kernel3x3 &kernel);

} // namespace r57::image
