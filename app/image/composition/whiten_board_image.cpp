/*
 * Works in place on 3-byte pixels. Each channel is ORed with 255 for light pixels and with 0 for
 * the others, so dark pixels keep their bytes without a branch.
 */
#include "image/composition/whiten_board_image.h"

namespace r57::image {

void WhitenBoardImage(Raster &body) {
    const std::size_t n = static_cast<std::size_t>(body.width());
    for (int y = 0; y < body.height(); ++y) {
        std::uint8_t *p = body.row(y);
        for (std::size_t x = 0; x < n; ++x, p += 3) {
            const bool light =
                p[0] > kWhitenThreshold && p[1] > kWhitenThreshold && p[2] > kWhitenThreshold;
            const std::uint8_t m = light ? 255 : 0;
            p[0] |= m;
            p[1] |= m;
            p[2] |= m;
        }
    }
}

} // namespace r57::image
