#pragma once
// A synthetic scanned board for the benchmarks: near-white paper with light
// sensor noise and a slow shading, a projected screenshot area (flat panels,
// a title bar, lines of "text"), and pen strokes in black, blue and red.
#include "raster/raster.h"

namespace r57::bench {

// `noisy` false gives the whitened kind: pure white paper, no noise.
image::Raster makeBoardImage(int width, int height, unsigned seed = 1, bool noisy = true);

} // namespace r57::bench
