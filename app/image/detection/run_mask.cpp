/*
 * Converts between the run form and a row-major byte mask. toBytes sets a 1 for each column of
 * each run. fromBytes finds maximal nonzero stretches per row and closes every row with endRow,
 * which row(y) needs.
 */
#include "image/detection/run_mask.h"

namespace r57::image::detect {

std::vector<std::uint8_t> RunMask::toBytes() const {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(m_width) *
                                    static_cast<std::size_t>(m_height));
    for (int y = 0; y < m_height; ++y)
        for (Run r : row(y))
            for (int x = r.begin; x < r.end; ++x)
                bytes[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                      static_cast<std::size_t>(x)] = 1;
    return bytes;
}

RunMask RunMask::fromBytes(const std::vector<std::uint8_t> &bytes, int width, int height) {
    RunMask m(width, height);
    for (int y = 0; y < height; ++y) {
        // Requires at least width x height bytes; any nonzero byte counts as 1.
        const std::uint8_t *p = bytes.data() + static_cast<std::size_t>(y) * width;
        int x = 0;
        while (x < width) {
            if (!p[x]) {
                ++x;
                continue;
            }
            int b = x;
            while (x < width && p[x])
                ++x;
            // Example: row bytes 0 1 1 0 1 give runs {1, 3} and {4, 5}.
            m.add({b, x});
        }
        m.endRow();
    }
    return m;
}

} // namespace r57::image::detect
