#include "image/pixels/convert_to_rgb.h"

#include <cstring>

namespace r57::image {
namespace {

// a * v / 255 for a, v in 0..255, rounded.
inline std::uint8_t mul255(unsigned a, unsigned v) {
    unsigned t = a * v + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// Colour v with opacity a over white.
inline std::uint8_t overWhite(unsigned v, unsigned a) {
    return static_cast<std::uint8_t>(mul255(a, v) + (255 - a));
}

} // namespace

void convertRowToRgb(const std::uint8_t *in, PixelLayout layout, int width, std::uint8_t *out) {
    for (int x = 0; x < width; ++x, out += 3) {
        switch (layout) {
        case PixelLayout::Grey:
            out[0] = out[1] = out[2] = in[0];
            in += 1;
            break;
        case PixelLayout::GreyAlpha:
            out[0] = out[1] = out[2] = overWhite(in[0], in[1]);
            in += 2;
            break;
        case PixelLayout::Rgb:
            std::memcpy(out, in, 3);
            in += 3;
            break;
        case PixelLayout::Rgba:
            out[0] = overWhite(in[0], in[3]);
            out[1] = overWhite(in[1], in[3]);
            out[2] = overWhite(in[2], in[3]);
            in += 4;
            break;
        case PixelLayout::Cmyk:
            // Inverted storage: in[i] is 255 - ink, so the colour is in[i] * in[3] / 255.
            out[0] = mul255(in[0], in[3]);
            out[1] = mul255(in[1], in[3]);
            out[2] = mul255(in[2], in[3]);
            in += 4;
            break;
        }
    }
}

} // namespace r57::image
