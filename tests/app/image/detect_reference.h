/*
 * Byte-per-pixel reference versions of the detection's mask passes: the colour-class mark mask,
 * horizontal and vertical gap filling, intersection, the clearing walk and the run-length filter.
 * Each works on a ByteMask stored row by row, with 1 for set and 0 for clear. Every function
 * returns a new mask and leaves its input unchanged. Tests compare the run-mask passes' toBytes
 * output with these.
 */
#pragma once
// A literal byte-mask transcription of the detection's mask passes, the
// reference the run-mask passes are held to.
#include "raster/raster.h"

#include <cstdint>
#include <vector>

namespace r57::image::test {

struct ByteMask {
    int w = 0, h = 0;
    std::vector<std::uint8_t> m;
    // The index is built in size_t so y x w cannot overflow int; neither accessor checks bounds.
    std::uint8_t &at(int x, int y) { return m[static_cast<std::size_t>(y) * w + x]; }
    std::uint8_t at(int x, int y) const { return m[static_cast<std::size_t>(y) * w + x]; }
};

inline ByteMask refMarkMask(const Raster &img, int cls) {
    ByteMask k{img.width(), img.height(),
               std::vector<std::uint8_t>(static_cast<std::size_t>(img.width()) * img.height())};
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            Rgb p = img.pixel(x, y);
            bool v;
            // Classes 1 to 4 use strict comparisons with 190, so a channel of exactly 190 never
            // qualifies. Any other class, 0 included, marks a pixel with any channel below 190.
            switch (cls) {
            case 1:
                v = p.r > 190 && p.g < 190 && p.b < 190;
                break;
            case 2:
                v = p.r < 190 && p.g > 190 && p.b < 190;
                break;
            case 3:
                v = p.r < 190 && p.g < 190 && p.b > 190;
                break;
            case 4:
                v = p.r < 190 && p.g < 190 && p.b < 190;
                break;
            default:
                v = p.r < 190 || p.g < 190 || p.b < 190;
            }
            k.at(x, y) = v;
        }
    return k;
}

// Reads columns 0..w-2: a 0-gap after a 1, closed by a 1 at most at w-2.
inline ByteMask refFillH(const ByteMask &in, int n) {
    ByteMask out = in;
    for (int y = 0; y < in.h; ++y) {
        bool seenOne = false;
        int gapStart = -1;
        for (int x = 0; x <= in.w - 2; ++x) {
            if (in.at(x, y)) {
                if (gapStart >= 0 && x - gapStart <= n)
                    for (int i = gapStart; i < x; ++i)
                        out.at(i, y) = 1;
                gapStart = -1;
                seenOne = true;
            } else if (seenOne && gapStart < 0) {
                gapStart = x;
            }
        }
    }
    return out;
}

// Reads every row.
inline ByteMask refFillV(const ByteMask &in, int n) {
    ByteMask out = in;
    for (int x = 0; x < in.w; ++x) {
        bool seenOne = false;
        int gapStart = -1;
        for (int y = 0; y < in.h; ++y) {
            if (in.at(x, y)) {
                if (gapStart >= 0 && y - gapStart <= n)
                    for (int i = gapStart; i < y; ++i)
                        out.at(x, i) = 1;
                gapStart = -1;
                seenOne = true;
            } else if (seenOne && gapStart < 0) {
                gapStart = y;
            }
        }
    }
    return out;
}

inline ByteMask refAnd(const ByteMask &a, const ByteMask &b) {
    ByteMask o = a;
    for (std::size_t i = 0; i < o.m.size(); ++i)
        o.m[i] = a.m[i] & b.m[i];
    return o;
}

// h is taken by value and changed in place while p advances. A 1 over a 0 in v clears forward in
// flat order until a 0 in h, continuing into the next row, and later positions see the cleared
// bytes.
inline ByteMask refClearWalk(ByteMask h, const ByteMask &v) {
    for (std::size_t p = 0; p < h.m.size(); ++p)
        if (h.m[p] == 1 && v.m[p] == 0)
            for (std::size_t q = p; q < h.m.size() && h.m[q] != 0; ++q)
                h.m[q] = 0;
    return h;
}

// The vertical pass runs first and the horizontal pass sees its result. A run that reaches the
// bottom or right edge is never removed. Others outside mn to mx inclusive are cleared.
inline ByteMask refFilterRuns(ByteMask k, int mn, int mx) {
    for (int x = 0; x < k.w; ++x) {
        int y = 0;
        while (y < k.h) {
            if (!k.at(x, y)) {
                ++y;
                continue;
            }
            int s = y;
            while (y < k.h && k.at(x, y))
                ++y;
            if (y < k.h && (y - s < mn || y - s > mx))
                for (int i = s; i < y; ++i)
                    k.at(x, i) = 0;
        }
    }
    for (int y = 0; y < k.h; ++y) {
        int x = 0;
        while (x < k.w) {
            if (!k.at(x, y)) {
                ++x;
                continue;
            }
            int s = x;
            while (x < k.w && k.at(x, y))
                ++x;
            if (x < k.w && (x - s < mn || x - s > mx))
                for (int i = s; i < x; ++i)
                    k.at(i, y) = 0;
        }
    }
    return k;
}

} // namespace r57::image::test
