#pragma once
// Smoothing of the warped projection (conventions in board_image.h).
#include "image/pixels/convolve.h"
#include "raster/raster.h"

namespace r57::image {

// The two kernels of the settings: `large` (Filter0..Filter8, FilterDiv)
// for screenshots of at least 1024 x 768, `small` (FilterL0..FilterL8,
// FilterLDiv) otherwise. Defaults: all weights 1, divisor 9.
struct SmoothingKernels {
    Kernel3x3 large;
    Kernel3x3 small;
};

// The kernel for a screenshot of the given size.
const Kernel3x3 &smoothingKernelFor(const SmoothingKernels &kernels, int screenshotWidth,
                                    int screenshotHeight);

// Convolves all three channels of `projection` with the kernel chosen by the
// screenshot's size (see convolve3x3). Takes the source by value: move it in
// when it is no longer needed.
Raster SmoothProjection(Raster projection, int screenshotWidth, int screenshotHeight,
                        const SmoothingKernels &kernels = {});

} // namespace r57::image
