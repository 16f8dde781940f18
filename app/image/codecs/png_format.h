#pragma once
// Facts of the PNG file format the readers share: the signature, the
// big-endian numbers of chunk headers, and the samples of each colour type.
#include <cstdint>

namespace r57::image {

inline constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

constexpr std::uint32_t pngUint32(const unsigned char *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Samples per pixel as stored (a palette index is one); 0 for a colour type
// the format does not have.
constexpr int pngSamples(int colourType) {
    switch (colourType) {
    case 0: // grey
    case 3: // palette
        return 1;
    case 2: // RGB
        return 3;
    case 4: // grey and alpha
        return 2;
    case 6: // RGBA
        return 4;
    default:
        return 0;
    }
}

} // namespace r57::image
