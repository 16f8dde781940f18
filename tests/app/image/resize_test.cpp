/*
 * Checks resize against a double-precision area-weighted reference when shrinking, which must
 * agree within one level per channel. It also checks the exact block means when halving,
 * byte-identical output at the same size, linear interpolation between pixel centres when growing,
 * a flat colour staying flat, and an empty result for an empty source or a non-positive size.
 */
#include "image/pixels/resize.h"

#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace r57::image {
namespace {

// Naive area average in double: the mean of the covered source area.
Rgb areaReference(const Raster &src, int w, int h, int x, int y) {
    // sx is the number of source pixels per destination pixel, so destination column x covers the
    // source interval from x*sx to (x+1)*sx. For 41 -> 13, sx is about 3.154: column 0 takes
    // pixels 0 to 2 whole and 0.154 of pixel 3.
    double sx = static_cast<double>(src.width()) / w;
    double sy = static_cast<double>(src.height()) / h;
    double sum[3] = {0, 0, 0};
    double total = 0;
    for (int j = 0; j < src.height(); ++j) {
        // cy is the overlap of source row j with the cell's vertical extent; zero or negative
        // means the row lies outside the cell.
        double cy = std::min<double>((y + 1) * sy, j + 1) - std::max<double>(y * sy, j);
        if (cy <= 0)
            continue;
        for (int i = 0; i < src.width(); ++i) {
            double cx = std::min<double>((x + 1) * sx, i + 1) - std::max<double>(x * sx, i);
            if (cx <= 0)
                continue;
            Rgb p = src.pixel(i, j);
            sum[0] += cx * cy * p.r;
            sum[1] += cx * cy * p.g;
            sum[2] += cx * cy * p.b;
            // total is the covered area, so dividing the sums by it gives the weighted mean even
            // when an edge cell is partly covered.
            total += cx * cy;
        }
    }
    // Rounded to nearest; the tolerance of 1 in the test absorbs any rounding difference from the
    // fixed-point or float path being tested.
    return {static_cast<std::uint8_t>(std::lround(sum[0] / total)),
            static_cast<std::uint8_t>(std::lround(sum[1] / total)),
            static_cast<std::uint8_t>(std::lround(sum[2] / total))};
}

bool near(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

TEST(Resize, ShrinkMatchesAreaAverage) {
    struct Case {
        int sw, sh, dw, dh;
    };
    // The cases cover exact halves, non-integer ratios on both axes, shrinking by a single pixel,
    // shrinking one axis only and collapsing to 1x1.
    for (Case c : {Case{40, 30, 20, 15}, Case{41, 29, 13, 7}, Case{17, 17, 16, 16},
                   Case{50, 10, 3, 10}, Case{9, 9, 1, 1}}) {
        Raster src = r57::testing::makePattern(c.sw, c.sh);
        Raster dst = resize(src, c.dw, c.dh);
        ASSERT_EQ(dst.width(), c.dw);
        ASSERT_EQ(dst.height(), c.dh);
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                ASSERT_TRUE(near(dst.pixel(x, y), areaReference(src, c.dw, c.dh, x, y), 1))
                    << c.sw << "x" << c.sh << "->" << c.dw << "x" << c.dh << " at " << x << ","
                    << y;
    }
}

TEST(Resize, HalvingIsTheMeanOfEachBlock) {
    Raster src(4, 2, {0, 0, 0});
    src.setPixel(0, 0, {255, 100, 1});
    src.setPixel(1, 1, {1, 100, 255});
    Raster dst = resize(src, 2, 1);
    // The left 2x2 block holds (255,100,1), (1,100,255) and two blacks: red is 256/4 = 64, green
    // 200/4 = 50 and blue 256/4 = 64. The right block is all black.
    EXPECT_EQ(dst.pixel(0, 0), (Rgb{64, 50, 64}));
    EXPECT_EQ(dst.pixel(1, 0), (Rgb{0, 0, 0}));
}

TEST(Resize, SameSizeIsIdentity) {
    Raster src = r57::testing::makePattern(23, 11);
    Raster dst = resize(src, 23, 11);
    ASSERT_EQ(dst.byteSize(), src.byteSize());
    // Same size must copy bytes exactly, not merely within tolerance.
    EXPECT_TRUE(std::equal(src.data(), src.data() + src.byteSize(), dst.data()));
}

TEST(Resize, GrowingInterpolatesBetweenCentres) {
    Raster src(2, 1, {0, 0, 0});
    src.setPixel(1, 0, {200, 200, 200});
    Raster dst = resize(src, 4, 1);
    // Centres of the destination map to -0.25, 0.25, 0.75, 1.25 in the source.
    EXPECT_EQ(dst.pixel(0, 0).r, 0);
    // 0.25 lies a quarter of the way from pixel 0 to pixel 1: 0 + 0.25 * 200 = 50, and 0.75 gives
    // 150. The centres at -0.25 and 1.25 take the value of the nearest edge pixel.
    EXPECT_EQ(dst.pixel(1, 0).r, 50);
    EXPECT_EQ(dst.pixel(2, 0).r, 150);
    EXPECT_EQ(dst.pixel(3, 0).r, 200);
}

TEST(Resize, FlatColourStaysFlatInBothDirections) {
    Raster src(13, 7, {12, 200, 99});
    // 40x3 grows in x while shrinking in y, 5x29 does the opposite, and 1x1 collapses both axes.
    for (auto [w, h] : {std::pair{40, 3}, std::pair{5, 29}, std::pair{1, 1}}) {
        Raster dst = resize(src, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                ASSERT_EQ(dst.pixel(x, y), (Rgb{12, 200, 99}));
    }
}

TEST(Resize, EmptyInputOrSizeGivesEmpty) {
    EXPECT_TRUE(resize(Raster{}, 10, 10).empty());
    // A zero or negative target dimension gives an empty raster, just as an empty source does.
    EXPECT_TRUE(resize(Raster(4, 4), 0, 10).empty());
    EXPECT_TRUE(resize(Raster(4, 4), 10, -1).empty());
}

} // namespace
} // namespace r57::image
