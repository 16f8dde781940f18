#pragma once
// Small builders shared by the image tests.
#include "image/raster.h"

#include <cstdint>

namespace r57::image::test {

// A deterministic, textured raster: every channel varies in x and y.
inline Raster makePattern(int width, int height, unsigned seed = 1) {
    Raster r(width, height);
    std::uint32_t s = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            s = s * 1664525u + 1013904223u;
            r.setPixel(x, y,
                       {static_cast<std::uint8_t>((x * 7 + y * 3) & 255),
                        static_cast<std::uint8_t>((s >> 24) & 255),
                        static_cast<std::uint8_t>((x * y) & 255)});
        }
    return r;
}

} // namespace r57::image::test
