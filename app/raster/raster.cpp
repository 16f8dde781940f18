/*
 * Builds rasters with a packed stride of three bytes per pixel. The fill constructor writes one
 * byte everywhere and, for a non-grey colour only, then rewrites each pixel. adopt takes the
 * caller's buffer when it is long enough.
 */
#include "raster.h"

#include <utility>

namespace r57::image {

// Negative sizes clamp to zero, which gives an empty raster with no bytes.
Raster::Raster(int width, int height, Rgb fill)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_stride(3 * static_cast<std::size_t>(m_width)),
      m_bytes(m_stride * static_cast<std::size_t>(m_height), fill.r) {
    if (fill.r == fill.g && fill.g == fill.b)
        return; // a grey (or white, or black) fill is one byte repeated
    for (int y = 0; y < m_height; ++y) {
        std::uint8_t *p = row(y);
        for (int x = 0; x < m_width; ++x, p += 3) {
            p[0] = fill.r;
            p[1] = fill.g;
            p[2] = fill.b;
        }
    }
}

Raster::Raster(int width, int height, Unfilled)
    : m_width(width > 0 ? width : 0), m_height(height > 0 ? height : 0),
      m_stride(3 * static_cast<std::size_t>(m_width)),
      m_bytes(m_stride * static_cast<std::size_t>(m_height)) {
}

Raster Raster::adopt(int width, int height, Bytes &&bytes) {
    Raster r;
    if (width <= 0 || height <= 0)
        return r;
    const std::size_t stride = 3 * static_cast<std::size_t>(width);
    // The division checks the length without computing stride * height, so a huge height cannot
    // overflow the test. For example, 3000 bytes at width 100 (stride 300) allow 10 rows.
    if (bytes.size() / stride < static_cast<std::size_t>(height))
        return r;
    bytes.resize(stride * static_cast<std::size_t>(height)); // keeps the buffer
    r.m_width = width;
    r.m_height = height;
    r.m_stride = stride;
    r.m_bytes = std::move(bytes);
    return r;
}

} // namespace r57::image
