/*
 * Builds deterministic test rasters: seeded textures and paper from a 32-bit multiply-add state,
 * Mersenne-twister noise, a seedless gradient card, and ring marks. The generators each return a
 * fresh Raster with every pixel filled. The mark functions instead paint onto a raster the caller
 * passes, clipping at its bounds, so marks are drawn over a background such as makePaper's.
 * drawMarks places four drawMark calls at the corners of a box, and drawMark takes its fill from
 * markColour.
 */
#include "synthetic_raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace r57::testing {

image::Raster makePattern(int width, int height, unsigned seed) {
    image::Raster r(width, height);
    // The seed is scrambled once before the first step so that neighbouring seeds start from
    // distant states; unsigned arithmetic wraps modulo 2^32.
    std::uint32_t s = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The state advances once per pixel in row order, so green depends on both position
            // and size, and the same seed and size always give the same raster.
            s = s * 1664525u + 1013904223u;
            // Red and blue come from the coordinates alone, for example x 10, y 4 gives red 82 and
            // blue 40.
            r.setPixel(x, y,
                       {static_cast<std::uint8_t>((x * 7 + y * 3) & 255),
                        static_cast<std::uint8_t>((s >> 24) & 255),
                        static_cast<std::uint8_t>((x * y) & 255)});
        }
    return r;
}

image::Raster makePaper(int width, int height, unsigned seed) {
    image::Raster r(width, height);
    std::uint32_t s = seed;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *p = r.row(y);
        for (int x = 0; x < 3 * width; ++x) {
            s = s * 1664525u + 1013904223u;
            // The top byte modulo 24 is 0 to 23, so every byte, drawn separately per channel, lies
            // in 228 to 251.
            p[x] = static_cast<std::uint8_t>(228 + ((s >> 24) % 24));
        }
    }
    return r;
}

image::Rgb markColour(int colourClass) {
    switch (colourClass) {
    case 1:
        return {230, 30, 40};
    case 2:
        return {30, 220, 50};
    case 3:
        return {40, 50, 230};
    case 4:
        return {20, 20, 25};
    // Class 0 and any value outside 1 to 4 fall here.
    default:
        return {250, 250, 250}; // a white ring: only its dark outlines stand out
    }
}

void drawMark(image::Raster &r, int left, int top, int size, int ring, int colourClass) {
    const image::Rgb fill = markColour(colourClass);
    // A black mark (class 4) gets a white outline, every other class a dark grey one.
    const image::Rgb outline =
        colourClass == 4 ? image::Rgb{255, 255, 255} : image::Rgb{30, 30, 30};
    const double c = size / 2.0;
    const double outer = size / 2.0;
    const double inner = outer - ring;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int px = left + x, py = top + y;
            // Clipping lets a mark straddle the raster's edge.
            if (px < 0 || py < 0 || px >= r.width() || py >= r.height())
                continue;
            // Distance is taken from pixel centres to the box centre.
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            // With size 27 and ring 4, outer is 13.5 and inner is 9.5. Distances 12.5 to 13.5 and
            // 8.5 to 9.5 become outline, 9.5 to 12.5 fill, and everything else keeps its old
            // colour.
            if (d > outer || d < inner - 1)
                continue;
            const bool edge = d > outer - 1 || d < inner;
            r.setPixel(px, py, edge ? outline : fill);
        }
}

void drawMarks(image::Raster &r, int left, int top, int right, int bottom, int size, int ring,
               int colourClass, int inset) {
    // Corners go top-left, top-right, bottom-right, bottom-left; the top marks move down by inset,
    // the bottom ones up, and the right ones end at right.
    drawMark(r, left, top + inset, size, ring, colourClass);
    drawMark(r, right - size, top + inset, size, ring, colourClass);
    drawMark(r, right - size, bottom - size - inset, size, ring, colourClass);
    drawMark(r, left, bottom - size - inset, size, ring, colourClass);
}

image::Raster noise(int width, int height, unsigned seed) {
    image::Raster r(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        for (int i = 0; i < 3 * width; ++i) {
            // Each byte takes the low 8 bits of its own 32-bit draw.
            r.row(y)[i] = static_cast<std::uint8_t>(random());
        }
    }
    return r;
}

image::Raster gradientPattern(int width, int height) {
    image::Raster r(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const auto v = [](int n) { return static_cast<std::uint8_t>(n & 0xff); };
            // The max with 1 avoids dividing by zero for a width or height of 1. With width 256, x
            // 255 gives red 255, and blue runs from 64 to 191.
            image::Rgb c{v(x * 255 / std::max(width - 1, 1)), v(y * 255 / std::max(height - 1, 1)),
                         v((x + y) * 127 / std::max(width + height - 2, 1) + 64)};
            // The bounds are strict, so the dark square sits just inside a sixth to a third of
            // each dimension and overwrites the gradient there.
            if (x > width / 6 && x < width / 3 && y > height / 6 && y < height / 3) {
                c = {20, 20, 90};
            }
            r.setPixel(x, y, c);
        }
    }
    return r;
}

} // namespace r57::testing
