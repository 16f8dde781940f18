#pragma once
// A PNG chunk reader for the common case a board produces: 8-bit grey, grey
// with alpha, RGB or RGBA, not interlaced, nothing that changes the pixels
// but the image data. It checks every chunk's CRC and reads up to IEND, so
// that whatever it accepts, libpng accepts too; anything else is left to
// libpng. Any thread; no shared state.
#include "raster/raster.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace r57::image {

struct PngHeader {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int colourType = 0; // 0 grey, 2 RGB, 4 grey and alpha, 6 RGBA
    int channels = 0;   // 1 to 4
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * channels; }
    // The inflated image data: each row led by its filter byte.
    std::size_t filteredBytes() const { return (1 + rowBytes()) * height; }
};

struct SimplePng {
    PngHeader header;
    std::vector<std::uint8_t> zlib; // the IDAT chunks' data joined: one zlib stream
};

// Reads the whole file from its start. False when the file is not of that
// kind or is damaged, truncated or beyond the size limits (checked from the
// header before anything is allocated); `out` is then unspecified.
bool readSimplePng(std::FILE *file, SimplePng &out);

// Inflates the stream into exactly header.filteredBytes() bytes, every row
// led by a valid filter type (0 to 4). False on any fault, a stream that
// ends early or late and one declaring a window below 32 KiB included.
bool inflateSimplePng(const SimplePng &png, Raster::Bytes &filtered);

} // namespace r57::image
