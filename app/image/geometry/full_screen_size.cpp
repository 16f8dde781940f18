/*
 * Fits the display to the screen's width first and falls back to the screen's height.
 */
#include "image/geometry/full_screen_size.h"

#include <cmath>

namespace r57::image {

Size FullScreenDisplaySize(int screenWidth, int screenHeight, double ratio) {
    if (screenWidth <= 0 || screenHeight <= 0 || !std::isfinite(ratio) || ratio <= 0) {
        return {};
    }
    const double height = std::trunc(screenWidth * ratio);
    if (height <= screenHeight) {
        return {screenWidth, static_cast<int>(height)};
    }
    // Example: 1920 x 1080 with ratio 0.75 gives height 1440, too tall, so the width is 1920 x
    // 1080 / 1440 = 1440.
    const double width = std::trunc(screenWidth * (screenHeight / height));
    return {static_cast<int>(width), screenHeight};
}

Point centredOrigin(Size window, Size display) {
    // Negative when the display is larger than the window.
    return {(window.width - display.width) / 2, (window.height - display.height) / 2};
}

} // namespace r57::image
