/*
 * Clips the placement of top against base, then copies each overlapping row span. Without a key
 * this is one memcpy per row; with a key, pixels equal to the key are skipped one by one.
 */
#include "image/pixels/overlay.h"

#include <algorithm>
#include <cstring>

namespace r57::image {

void overlay(Raster &base, const Raster &top, int x, int y, std::optional<Rgb> key) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    // Computed in long long so x plus the width cannot overflow. Example: x = -5, top 10 wide,
    // base 8 wide gives x0 = 0 and x1 = 5, and the source starts at column 5.
    const long long x1 = std::min<long long>(static_cast<long long>(x) + top.width(), base.width());
    const long long y1 =
        std::min<long long>(static_cast<long long>(y) + top.height(), base.height());
    if (x0 >= x1 || y0 >= y1)
        return;
    const std::size_t n = static_cast<std::size_t>(x1 - x0);
    for (int by = y0; by < y1; ++by) {
        const std::uint8_t *s = top.row(by - y) + 3 * static_cast<std::size_t>(x0 - x);
        std::uint8_t *d = base.row(by) + 3 * static_cast<std::size_t>(x0);
        if (!key) {
            std::memcpy(d, s, 3 * n);
            continue;
        }
        const std::uint8_t kr = key->r, kg = key->g, kb = key->b;
        for (std::size_t i = 0; i < n; ++i, s += 3, d += 3) {
            if (s[0] == kr && s[1] == kg && s[2] == kb)
                continue;
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    }
}

} // namespace r57::image
