/*
 * Checks the pixel primitives on small rasters: adopting a decoder's buffer, growing and shrinking
 * byte storage, cutting a clipped rectangle, overlaying with and without a colour key, 3x3
 * convolution and converting pixel layouts to RGB. Convolution is compared byte for byte against
 * referenceConvolve, a plain 64-bit loop defined here; the other tests derive expected pixels
 * directly from the source pattern.
 */
#include "image/pixels/raster_ops.h"

#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <random>

namespace r57::image {
namespace {

// A decoder's buffer becomes the raster's own: longer is cut, shorter refused.
TEST(RasterAdopt, TakesPackedRowsWithoutACopy) {
    // 29 bytes for a 4 x 2 RGB raster: the 5 extra are cut, leaving a byteSize of 24.
    Raster::Bytes bytes(3 * 4 * 2 + 5);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    const std::uint8_t *where = bytes.data();
    const Raster r = Raster::adopt(4, 2, std::move(bytes));
    ASSERT_EQ(r.width(), 4);
    ASSERT_EQ(r.height(), 2);
    // The unchanged address shows the bytes were taken over rather than copied.
    EXPECT_EQ(r.data(), where);
    EXPECT_EQ(r.byteSize(), 24u);
    // Pixel (1, 1) starts at byte (1 * 4 + 1) * 3 = 15, so it reads the values 15, 16 and 17
    // written above.
    EXPECT_EQ(r.pixel(1, 1), (Rgb{15, 16, 17}));
    // A 4 x 3 raster needs 36 bytes, one more than given, and a zero width yields an empty raster
    // as well.
    EXPECT_TRUE(Raster::adopt(4, 3, Raster::Bytes(35)).empty());
    EXPECT_TRUE(Raster::adopt(0, 3, Raster::Bytes(35)).empty());
}

// Pixel buffers move between the plain and the large-page allocation as
// they grow and shrink; each is freed the way it was made (the sanitizer
// build checks the pairing) and keeps its bytes.
TEST(RasterBytes, GrowAndShrinkAcrossTheLargeBufferSize) {
    Raster::Bytes bytes(1000, 7);
    // 5 << 20 bytes is 5 MiB; the first 1000 bytes keep their 7 through the resize and the new
    // ones take 9.
    bytes.resize(5u << 20, 9);
    EXPECT_EQ(bytes[999], 7);
    EXPECT_EQ(bytes[1000], 9);
    bytes.resize(10);
    bytes.shrink_to_fit();
    EXPECT_EQ(bytes[9], 7);
    // A raster of 2400 x 1800 x 3 = 12,960,000 bytes is copied to check that a large buffer copies
    // intact.
    const Raster large(2400, 1800, Rgb{1, 2, 3});
    const Raster copy = large;
    EXPECT_EQ(copy.pixel(2399, 1799), (Rgb{1, 2, 3}));
}

TEST(CutRect, ClipsToTheRaster) {
    const Raster src = r57::testing::makePattern(10, 8);
    struct Case {
        Rect rect;
        int w, h, x0, y0;
    };
    // Rects read left, top, right, bottom with the far sides exclusive: {2, 3, 6, 8} cuts 4 x 5
    // from (2, 3), and {-3, -2, 4, 3} is clipped to 4 x 3 from the origin.
    const Case cases[] = {{{2, 3, 6, 8}, 4, 5, 2, 3},
                          {{-3, -2, 4, 3}, 4, 3, 0, 0},
                          {{8, 6, 20, 20}, 2, 2, 8, 6},
                          {{0, 0, 10, 8}, 10, 8, 0, 0}};
    for (const Case &c : cases) {
        const Raster cut = cutRect(src, c.rect);
        ASSERT_EQ(cut.width(), c.w);
        ASSERT_EQ(cut.height(), c.h);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(cut.pixel(x, y), src.pixel(c.x0 + x, c.y0 + y));
    }
    // A rect starting at the right edge, or one of zero width, cuts nothing.
    EXPECT_TRUE(cutRect(src, {10, 0, 12, 5}).empty());
    EXPECT_TRUE(cutRect(src, {5, 5, 5, 7}).empty());
}

TEST(Overlay, ColourKeyAndClippingAtEveryEdge) {
    const Rgb key{255, 255, 255};
    Raster top(3, 2, key);
    top.setPixel(0, 0, {1, 2, 3});
    top.setPixel(2, 1, {4, 5, 6});
    // The offsets put the top raster partly off each side and wholly off the base, so each
    // clipping case is compared.
    for (auto [ox, oy] :
         {std::pair{-1, -1}, std::pair{0, 0}, std::pair{3, 4}, std::pair{5, 5}, std::pair{-3, 0}}) {
        Raster base = r57::testing::makePattern(5, 5);
        const Raster before = base;
        overlay(base, top, ox, oy, key);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x) {
                const int tx = x - ox, ty = y - oy;
                Rgb want = before.pixel(x, y);
                // An expected pixel comes from the top raster only where it overlaps and isn't the
                // key colour.
                if (tx >= 0 && ty >= 0 && tx < 3 && ty < 2 && !(top.pixel(tx, ty) == key))
                    want = top.pixel(tx, ty);
                ASSERT_EQ(base.pixel(x, y), want) << ox << "," << oy << " at " << x << "," << y;
            }
    }
    Raster base(4, 4, {0, 0, 0});
    overlay(base, top, 1, 1);
    // Without a key even the white pixel at top (1, 0) is copied, landing at (2, 1).
    EXPECT_EQ(base.pixel(2, 1), key); // without a key every pixel is copied
}

// Naive convolution in 64-bit with clamped edges.
Raster referenceConvolve(const Raster &s, const Kernel3x3 &k) {
    Raster d(s.width(), s.height());
    // A zero divisor is taken as 1.
    const long long div = k.divisor == 0 ? 1 : k.divisor;
    for (int y = 0; y < s.height(); ++y)
        for (int x = 0; x < s.width(); ++x) {
            // Sums are kept in 64 bits, then divided with truncation toward zero and clamped to 0
            // to 255.
            long long sum[3] = {0, 0, 0};
            for (int j = -1; j <= 1; ++j)
                for (int i = -1; i <= 1; ++i) {
                    const Rgb p = s.pixel(std::clamp(x + i, 0, s.width() - 1),
                                          std::clamp(y + j, 0, s.height() - 1));
                    const long long w = k.weights[static_cast<std::size_t>((j + 1) * 3 + i + 1)];
                    sum[0] += w * p.r;
                    sum[1] += w * p.g;
                    sum[2] += w * p.b;
                }
            auto q = [&](long long v) {
                return static_cast<std::uint8_t>(std::clamp(v / div, 0ll, 255ll));
            };
            d.setPixel(x, y, {q(sum[0]), q(sum[1]), q(sum[2])});
        }
    return d;
}

TEST(Convolve, MatchesTheNaiveReference) {
    // The kernels include a divisor too small for the weights, zero and negative divisors and very
    // large weights, so both clamping ends are reached.
    const Kernel3x3 kernels[] = {
        {},
        {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1},
        {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16},
        {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 7},
        {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
        {{3, 3, 3, 3, 3, 3, 3, 3, 3}, 0},
        {{1, 1, 1, 1, 1, 1, 1, 1, 1}, -9},
        {{100, 100, 100, 100, 100, 100, 100, 100, 100}, 900},
        {{2147483, 0, 0, 0, 2147483, 0, 0, 0, 0}, 3},
    };
    // Single-pixel, single-column and single-row sizes make clamped neighbours fold back onto the
    // pixel itself.
    for (auto [w, h] : {std::pair{1, 1}, std::pair{1, 5}, std::pair{6, 1}, std::pair{17, 9}}) {
        const Raster src = r57::testing::makePattern(w, h, 3);
        for (const Kernel3x3 &k : kernels) {
            const Raster got = convolve3x3(src, k);
            const Raster want = referenceConvolve(src, k);
            ASSERT_EQ(got.byteSize(), want.byteSize());
            EXPECT_TRUE(std::equal(got.data(), got.data() + got.byteSize(), want.data()))
                << w << "x" << h << " divisor " << k.divisor;
        }
    }
}

TEST(Convolve, IdentityKernelReturnsTheInput) {
    const Raster src = r57::testing::makePattern(31, 7);
    const Raster got = convolve3x3(src, {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 1});
    EXPECT_TRUE(std::equal(src.data(), src.data() + src.byteSize(), got.data()));
}

TEST(ConvertToRgb, LayoutsAlphaOverWhiteAndInvertedCmyk) {
    struct Case {
        PixelLayout layout;
        std::vector<std::uint8_t> in;
        Rgb out;
    };
    // Alpha is composited over white, so red 255 at alpha 128 stays 255 while zero green and blue
    // become 255 - 128 = 127; in the four-byte layout a channel is 0 when its own byte or the
    // fourth is 0, and 255 when both are 255.
    const Case cases[] = {
        {PixelLayout::Grey, {77}, {77, 77, 77}},
        {PixelLayout::GreyAlpha, {0, 255}, {0, 0, 0}},
        {PixelLayout::GreyAlpha, {0, 0}, {255, 255, 255}},
        {PixelLayout::Rgb, {1, 2, 3}, {1, 2, 3}},
        {PixelLayout::Rgba, {255, 0, 0, 128}, {255, 127, 127}},
        {PixelLayout::Rgba, {10, 20, 30, 255}, {10, 20, 30}},
        {PixelLayout::Cmyk, {255, 255, 255, 255}, {255, 255, 255}},
        {PixelLayout::Cmyk, {0, 255, 255, 255}, {0, 255, 255}},
        {PixelLayout::Cmyk, {255, 255, 255, 0}, {0, 0, 0}},
    };
    for (const Case &c : cases) {
        std::uint8_t out[3];
        convertRowToRgb(c.in.data(), c.layout, 1, out);
        EXPECT_EQ((Rgb{out[0], out[1], out[2]}), c.out) << static_cast<int>(c.layout);
    }
}

} // namespace
} // namespace r57::image
