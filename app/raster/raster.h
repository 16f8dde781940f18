#pragma once
// A plain 24-bit RGB image: rows top to bottom, pixels left to right, three
// bytes R, G, B per pixel, rows padded to stride bytes. Coordinates are
// (x, y) with (0, 0) the top-left pixel. The one conversion to and from
// QImage lives in the widgets library.
#include "raster/raster_allocator.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace r57::image {

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb &, const Rgb &) = default;
};

class Raster {
public:
    using Bytes = std::vector<std::uint8_t, RasterAllocator<std::uint8_t>>;
    // For an image whose every pixel is about to be written: no fill.
    struct Unfilled {};

    Raster() = default;
    Raster(int width, int height, Rgb fill = {255, 255, 255});
    Raster(int width, int height, Unfilled);
    // Takes `bytes` as the pixels: `height` rows of 3 * width bytes, packed
    // (a longer buffer is cut to that). Empty when `bytes` is too short.
    static Raster adopt(int width, int height, Bytes &&bytes);

    int width() const { return m_width; }
    int height() const { return m_height; }
    std::size_t stride() const { return m_stride; }
    bool empty() const { return m_width <= 0 || m_height <= 0; }

    std::uint8_t *row(int y) { return m_bytes.data() + static_cast<std::size_t>(y) * m_stride; }
    const std::uint8_t *row(int y) const {
        return m_bytes.data() + static_cast<std::size_t>(y) * m_stride;
    }
    std::uint8_t *data() { return m_bytes.data(); }
    const std::uint8_t *data() const { return m_bytes.data(); }
    std::size_t byteSize() const { return m_bytes.size(); }

    Rgb pixel(int x, int y) const {
        const std::uint8_t *p = row(y) + 3 * static_cast<std::size_t>(x);
        return {p[0], p[1], p[2]};
    }
    void setPixel(int x, int y, Rgb c) {
        std::uint8_t *p = row(y) + 3 * static_cast<std::size_t>(x);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
    }

private:
    int m_width = 0;
    int m_height = 0;
    std::size_t m_stride = 0;
    Bytes m_bytes;
};

} // namespace r57::image
