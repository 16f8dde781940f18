#pragma once
// libjpeg's own encode, straight through its scanline interface, so that
// tests and benchmarks have JPEG files and a reference the code under test
// did not produce.
#include "raster/raster.h"

#include <cstdint>
#include <vector>

namespace r57::testing {

struct ReferenceJpeg {
    int quality = 95;
    // Luma sampled four times across against the chroma (4:1:1) instead of
    // libjpeg's default 2 x 2.
    bool fourToOne = false;
};

// Packed rows; components 1 (grey), 3 (RGB) or 4 (CMYK as stored).
std::vector<std::uint8_t> referenceJpeg(int width, int height, int components,
                                        const std::vector<std::uint8_t> &pixels,
                                        ReferenceJpeg settings = {});
std::vector<std::uint8_t> referenceJpeg(const image::Raster &image, ReferenceJpeg settings = {});

} // namespace r57::testing
