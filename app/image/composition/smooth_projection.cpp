/*
 * Smooths the warped projection with the large kernel when the screenshot is at least 1024 wide
 * and 768 tall, and otherwise with the small one; for example, 1280 x 720 gets the small kernel.
 */
#include "image/composition/smooth_projection.h"

namespace r57::image {

const Kernel3x3 &smoothingKernelFor(const SmoothingKernels &kernels, int screenshotWidth,
                                    int screenshotHeight) {
    return screenshotWidth >= 1024 && screenshotHeight >= 768 ? kernels.large : kernels.small;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): taken by value so callers can hand it over
Raster SmoothProjection(Raster projection, int screenshotWidth, int screenshotHeight,
                        const SmoothingKernels &kernels) {
    return convolve3x3(projection, smoothingKernelFor(kernels, screenshotWidth, screenshotHeight));
}

} // namespace r57::image
