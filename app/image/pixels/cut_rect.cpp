/*
 * Clips the rectangle to the source bounds, then copies each remaining row span with one memcpy; a
 * rectangle that misses the source or is inverted gives an empty raster.
 */
#include "image/pixels/cut_rect.h"

#include <algorithm>
#include <cstring>

namespace r57::image {

Raster cutRect(const Raster &src, Rect rect) {
    const int left = std::max(rect.left, 0);
    const int top = std::max(rect.top, 0);
    const int right = std::min(rect.right, src.width());
    const int bottom = std::min(rect.bottom, src.height());
    if (left >= right || top >= bottom)
        return {};
    Raster dst(right - left, bottom - top, Raster::Unfilled{});
    const std::size_t bytes = 3 * static_cast<std::size_t>(right - left);
    for (int y = top; y < bottom; ++y)
        std::memcpy(dst.row(y - top), src.row(y) + 3 * static_cast<std::size_t>(left), bytes);
    return dst;
}

} // namespace r57::image
