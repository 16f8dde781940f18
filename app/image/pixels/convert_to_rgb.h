#pragma once
// Conversion of other pixel layouts to 24-bit RGB (conventions in raster_ops.h).
#include <cstdint>

namespace r57::image {

enum class PixelLayout {
    Grey,      // 1 byte
    GreyAlpha, // 2 bytes
    Rgb,       // 3 bytes
    Rgba,      // 4 bytes
    Cmyk,      // 4 bytes, stored inverted (0 = full ink) as in Adobe JPEG files
};

// Converts `width` pixels from `in` to RGB triples in `out`. Alpha is laid
// over white, the colour of the board's paper.
void convertRowToRgb(const std::uint8_t *in, PixelLayout layout, int width, std::uint8_t *out);

} // namespace r57::image
