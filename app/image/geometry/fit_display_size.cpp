/*
 * Searches one pixel at a time for the widest width whose truncated height stays within 85 % of
 * the usable height.
 */
#include "image/geometry/fit_display_size.h"

namespace r57::image {

Size FitDisplaySize(int screenWidth, int screenHeight, double ratio) {
    const int a = screenWidth - 20;
    const int b = screenHeight - 90;
    int w = static_cast<int>(0.85 * a);
    const int hmax = static_cast<int>(0.85 * b);
    // Example: a 1920 x 1080 screen gives a = 1900 and hmax = 841. With ratio 0.5625, w steps down
    // from 1615 to 1496, the first width whose height, 841, fits.
    auto tooTall = [&](int v) { return static_cast<long long>(v * ratio) > hmax; };
    if (tooTall(w)) {
        while (w > 0 && tooTall(w))
            --w;
    } else {
        while (!tooTall(w) && w < a)
            ++w;
        // The upward loop stops one past the last fitting width, or at a; this steps back, so the
        // result never exceeds a - 1.
        --w;
    }
    if (w < 0)
        w = 0;
    return {w, static_cast<int>(w * ratio)};
}

double displayAspectRatio(double loadedWidth, double loadedHeight, bool wideBoard,
                          bool aspectSqueezed) {
    if (loadedWidth <= 0)
        return 0;
    // The squeezed wide board is shown at three quarters of its loaded width.
    if (aspectSqueezed && wideBoard)
        return loadedHeight / (loadedWidth * 3 * 0.25);
    return loadedHeight / loadedWidth;
}

} // namespace r57::image
