/*
 * Builds a run-length mask of the pixels in one colour class. Class 1 is red, 2 green, 3 blue, 4
 * dark, and the default class covers any pixel with some channel below 190. Each row is scanned in
 * blocks of 32 pixels, and consecutive matching pixels become half-open runs. Every row is closed
 * with endRow, even when it has no runs.
 */
#include "image/detect_passes.h"

#include <algorithm>

namespace r57::image::detect {
namespace {

constexpr std::uint8_t kLevel = 190;

// All comparisons are strict, so a channel of exactly 190 is neither above nor below the level.
// For example, (190, 0, 0) is not red, but it does belong to the default class.
template <int Class> inline bool isMark(const std::uint8_t *p) {
    const std::uint8_t r = p[0], g = p[1], b = p[2];
    if constexpr (Class == 1)
        return r > kLevel && g < kLevel && b < kLevel;
    else if constexpr (Class == 2)
        return r < kLevel && g > kLevel && b < kLevel;
    else if constexpr (Class == 3)
        return r < kLevel && g < kLevel && b > kLevel;
    else if constexpr (Class == 4)
        return r < kLevel && g < kLevel && b < kLevel;
    else
        return r < kLevel || g < kLevel || b < kLevel;
}

// Smallest byte of n bytes; written to vectorise.
inline std::uint8_t minByte(const std::uint8_t *p, std::size_t n) {
    std::uint8_t m = 255;
    for (std::size_t i = 0; i < n; ++i)
        m = std::min(m, p[i]);
    return m;
}

template <int Class> RunMask build(const Raster &image) {
    const int w = image.width();
    const int h = image.height();
    RunMask mask(w, h);
    // Every class needs a channel below 190, so blocks whose bytes are all at
    // least 190 (white paper) are skipped without looking at pixels.
    constexpr int kBlock = 32;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *row = image.row(y);
        int runStart = -1;
        for (int x0 = 0; x0 < w; x0 += kBlock) {
            const int x1 = std::min(w, x0 + kBlock);
            const std::uint8_t *p = row + 3 * static_cast<std::size_t>(x0);
            if (minByte(p, 3 * static_cast<std::size_t>(x1 - x0)) >= kLevel) {
                // A run still open from the previous block ends at the start of the skipped block.
                if (runStart >= 0) {
                    mask.add({runStart, x0});
                    runStart = -1;
                }
                continue;
            }
            for (int x = x0; x < x1; ++x, p += 3) {
                if (isMark<Class>(p)) {
                    if (runStart < 0)
                        runStart = x;
                } else if (runStart >= 0) {
                    mask.add({runStart, x});
                    runStart = -1;
                }
            }
        }
        // A run that reaches the end of the row is closed at the width.
        if (runStart >= 0)
            mask.add({runStart, w});
        mask.endRow();
    }
    return mask;
}

} // namespace

RunMask buildMarkMask(const Raster &image, int colourClass) {
    switch (colourClass) {
    case 1:
        return build<1>(image);
    case 2:
        return build<2>(image);
    case 3:
        return build<3>(image);
    case 4:
        return build<4>(image);
    // Any index other than 1..4 falls back to the default class.
    default:
        return build<0>(image);
    }
}

} // namespace r57::image::detect
