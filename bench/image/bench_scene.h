#pragma once
// Synthetic data shared by the image benchmarks: a whitened 2400 x 1800
// board scan with four red ring marks, handwriting strokes and a block of
// text-like scribbles, and a 1920 x 1080 screenshot.
#include "raster/raster.h"

#include <cmath>
#include <cstdint>

namespace r57::image::bench {

inline void ring(Raster &r, int left, int top, int size, int width, Rgb colour) {
    const double c = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d <= c && d >= c - width)
                r.setPixel(left + x, top + y, colour);
        }
}

inline Raster boardScene() {
    Raster board(2400, 1800, {255, 255, 255}); // already whitened paper
    const Rgb red{235, 30, 35};
    ring(board, 200, 180, 53, 8, red);
    ring(board, 2147, 180, 53, 8, red);
    ring(board, 2147, 1467, 53, 8, red);
    ring(board, 200, 1467, 53, 8, red);
    // Handwriting: a dozen wavy lines and some scribbled words.
    for (int line = 0; line < 12; ++line)
        for (int x = 300; x < 2100; ++x) {
            const int y = 300 + line * 90 + static_cast<int>(12 * std::sin(x / 37.0 + line));
            for (int t = 0; t < 4; ++t)
                board.setPixel(x, y + t, {20, 30, 150});
        }
    for (int w = 0; w < 60; ++w)
        for (int k = 0; k < 400; ++k) {
            const int x = 320 + (w % 10) * 170 + static_cast<int>(60 * std::sin(k * 0.11 + w));
            const int y = 1450 + (w / 10) * 50 + static_cast<int>(18 * std::cos(k * 0.23));
            board.setPixel(x, y, {10, 10, 10});
            board.setPixel(x + 1, y, {10, 10, 10});
        }
    return board;
}

inline Raster screenshotScene() {
    Raster shot(1920, 1080);
    for (int y = 0; y < 1080; ++y) {
        std::uint8_t *p = shot.row(y);
        for (int x = 0; x < 1920; ++x, p += 3) {
            p[0] = static_cast<std::uint8_t>(x / 8);
            p[1] = static_cast<std::uint8_t>(y / 5);
            p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
        }
    }
    return shot;
}

} // namespace r57::image::bench
