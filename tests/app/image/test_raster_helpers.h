#pragma once
// Small builders shared by the image tests.
#include "image/raster.h"

#include <cmath>
#include <cstdint>

namespace r57::image::test {

// A deterministic, textured raster: every channel varies in x and y.
inline Raster makePattern(int width, int height, unsigned seed = 1) {
    Raster r(width, height);
    std::uint32_t s = seed * 2654435761u + 12345u;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            s = s * 1664525u + 1013904223u;
            r.setPixel(x, y,
                       {static_cast<std::uint8_t>((x * 7 + y * 3) & 255),
                        static_cast<std::uint8_t>((s >> 24) & 255),
                        static_cast<std::uint8_t>((x * y) & 255)});
        }
    return r;
}

// Scanned paper: near-white with a little noise, every channel above 200.
inline Raster makePaper(int width, int height, unsigned seed = 7) {
    Raster r(width, height);
    std::uint32_t s = seed;
    for (int y = 0; y < height; ++y) {
        std::uint8_t *p = r.row(y);
        for (int x = 0; x < 3 * width; ++x) {
            s = s * 1664525u + 1013904223u;
            p[x] = static_cast<std::uint8_t>(228 + ((s >> 24) % 24));
        }
    }
    return r;
}

inline Rgb markColour(int colourClass) {
    switch (colourClass) {
    case 1:
        return {230, 30, 40};
    case 2:
        return {30, 220, 50};
    case 3:
        return {40, 50, 230};
    case 4:
        return {20, 20, 25};
    default:
        return {250, 250, 250}; // a white ring: only its dark outlines stand out
    }
}

// A ring mark as the marker display draws it: a ring of width `ring` in the
// mark colour inside a `size` x `size` box, with one-pixel outlines (dark,
// or white around a black mark). Inside and outside stay paper.
inline void drawMark(Raster &r, int left, int top, int size, int ring, int colourClass) {
    const Rgb fill = markColour(colourClass);
    const Rgb outline = colourClass == 4 ? Rgb{255, 255, 255} : Rgb{30, 30, 30};
    const double c = size / 2.0;
    const double outer = size / 2.0;
    const double inner = outer - ring;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int px = left + x, py = top + y;
            if (px < 0 || py < 0 || px >= r.width() || py >= r.height())
                continue;
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c);
            if (d > outer || d < inner - 1)
                continue;
            const bool edge = d > outer - 1 || d < inner;
            r.setPixel(px, py, edge ? outline : fill);
        }
}

// Marks at the corners of a projected screen whose outer box is
// (left, top) - (right, bottom), as the marker display places them.
inline void drawMarks(Raster &r, int left, int top, int right, int bottom, int size, int ring,
                      int colourClass, int inset) {
    drawMark(r, left, top + inset, size, ring, colourClass);
    drawMark(r, right - size, top + inset, size, ring, colourClass);
    drawMark(r, right - size, bottom - size - inset, size, ring, colourClass);
    drawMark(r, left, bottom - size - inset, size, ring, colourClass);
}

} // namespace r57::image::test
