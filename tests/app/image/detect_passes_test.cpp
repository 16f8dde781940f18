/*
 * Holds the run-mask detection passes to the byte-per-pixel reference in detect_reference.h. Each
 * check converts a ByteMask to a RunMask with toRuns, runs the pass, and converts back with
 * toByte. It then compares the byte vector with the reference applied to the same input. Inputs
 * come from seeded generators: random textured masks in shapes that include single rows, single
 * columns and odd sizes, and handwriting-like rasters whose widths lie on both sides of 64. Later
 * passes in the handwriting test are chained exactly as the reference chain is built.
 */
#include "image/detection/detect_passes.h"

#include "detect_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace r57::image {
namespace {

using detect::RunMask;

// Both helpers round-trip through the row-major byte layout that ByteMask uses.
test::ByteMask toByte(const RunMask &m) {
    return {m.width(), m.height(), m.toBytes()};
}
RunMask toRuns(const test::ByteMask &b) {
    return RunMask::fromBytes(b.m, b.w, b.h);
}

// Random masks of several textures: sparse dots, dense noise, rectangles and
// full rows, so runs touch both edges and cross row ends.
test::ByteMask randomMask(int w, int h, unsigned seed) {
    std::mt19937 rng(seed);
    test::ByteMask k{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h)};
    std::uniform_real_distribution<double> u(0, 1);
    // seed % 4 picks the noise density, so any four consecutive seeds cover all four textures.
    const double density = std::vector<double>{0.02, 0.2, 0.5, 0.8}[seed % 4];
    for (auto &v : k.m)
        v = u(rng) < density;
    std::uniform_int_distribution<int> X(0, w - 1), Y(0, h - 1);
    // Six rectangles alternately clear (r even) and set (r odd), overwriting the noise. Their ends
    // are clamped to the mask and each spans at least one pixel, so even a 1 x 1 mask gets one.
    for (int r = 0; r < 6; ++r) {
        int x0 = X(rng), y0 = Y(rng), x1 = std::min(w, x0 + X(rng) / 2 + 1),
            y1 = std::min(h, y0 + Y(rng) / 2 + 1);
        const std::uint8_t v = r % 2;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                k.at(x, y) = v;
    }
    // Every third seed also sets one full row, so a run starts at column 0 and ends at the last
    // column.
    if (seed % 3 == 0) {
        const int y = Y(rng);
        for (int x = 0; x < w; ++x)
            k.at(x, y) = 1;
    }
    return k;
}

struct Shape {
    int w, h;
};
// Single rows and columns make each fill see only one direction of the pixels. {97, 13} and {23,
// 31} give runs that break at odd row ends.
const Shape kShapes[] = {{1, 1}, {1, 17}, {19, 1}, {2, 2}, {23, 31}, {64, 48}, {97, 13}};

TEST(DetectPasses, FillsMatchTheByteReference) {
    for (Shape s : kShapes)
        for (unsigned seed = 0; seed < 12; ++seed)
            for (int gap : {1, 2, 5, 45}) {
                const test::ByteMask in = randomMask(s.w, s.h, seed);
                SCOPED_TRACE(testing::Message()
                             << s.w << "x" << s.h << " seed " << seed << " gap " << gap);
                EXPECT_EQ(toByte(detect::fillHorizontal(toRuns(in), gap)).m,
                          test::refFillH(in, gap).m);
                EXPECT_EQ(toByte(detect::fillVertical(toRuns(in), gap)).m,
                          test::refFillV(in, gap).m);
            }
}

TEST(DetectPasses, IntersectionWalkAndRunFilterMatchTheByteReference) {
    for (Shape s : kShapes)
        for (unsigned seed = 0; seed < 16; ++seed) {
            const test::ByteMask a = randomMask(s.w, s.h, seed);
            const test::ByteMask b = randomMask(s.w, s.h, seed + 100);
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " seed " << seed);
            EXPECT_EQ(toByte(detect::intersect(toRuns(a), toRuns(b))).m, test::refAnd(a, b).m);
            EXPECT_EQ(toByte(detect::clearWalk(toRuns(a), toRuns(b))).m,
                      test::refClearWalk(a, b).m);
            // The bounds pairs drop short and long runs at different scales; mn and mx are both
            // inclusive limits in the reference.
            for (auto [mn, mx] : {std::pair{1, 3}, std::pair{2, 10}, std::pair{10, 40}})
                EXPECT_EQ(toByte(detect::filterRuns(toRuns(a), mn, mx)).m,
                          test::refFilterRuns(a, mn, mx).m);
        }
}

TEST(DetectPasses, ClearingWalkContinuesAcrossTheRowEnd) {
    // h: row 0 = 0 1 1 1, row 1 = 1 1 0 1; v is 0 at (2, 0): the run from
    // (1, 0) is cut there and the cut goes on through (0, 1) and (1, 1).
    test::ByteMask h{4, 2, {0, 1, 1, 1, 1, 1, 0, 1}};
    test::ByteMask v{4, 2, {1, 1, 0, 1, 1, 1, 1, 1}};
    const std::vector<std::uint8_t> expected{0, 1, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(test::refClearWalk(h, v).m, expected);
    // RunMask must walk in the same flat order as the reference: from index 2 the cut clears
    // indices 2 through 5 and stops at the 0 at index 6.
    EXPECT_EQ(toByte(detect::clearWalk(toRuns(h), toRuns(v))).m, expected);
}

TEST(DetectPasses, HorizontalFillIgnoresTheLastColumnVerticalReadsTheLastRow) {
    // A gap closed only by a 1 in the last column stays open.
    test::ByteMask row{5, 1, {1, 0, 0, 0, 1}};
    // fillHorizontal reads only columns 0 to w − 2, so the closing 1 at x = 4 is never seen.
    EXPECT_EQ(toByte(detect::fillHorizontal(toRuns(row), 5)).m, row.m);
    test::ByteMask row2{5, 1, {1, 0, 0, 1, 0}};
    // Here the closing 1 is at x = 3: the gap from 1 is 3 − 1 = 2 ≤ 5, so columns 1 and 2 are set.
    EXPECT_EQ(toByte(detect::fillHorizontal(toRuns(row2), 5)).m,
              (std::vector<std::uint8_t>{1, 1, 1, 1, 0}));
    // A gap closed by a 1 in the last row is filled.
    test::ByteMask col{1, 5, {1, 0, 0, 0, 1}};
    // The gap from y = 1 closes at y = 4: 4 − 1 = 3 ≤ 5, so rows 1 through 3 are set.
    EXPECT_EQ(toByte(detect::fillVertical(toRuns(col), 5)).m,
              (std::vector<std::uint8_t>{1, 1, 1, 1, 1}));
}

TEST(DetectPasses, MarkMaskClassesAtTheLevel190) {
    struct Case {
        Rgb pixel;
        int cls;
        bool mark;
    };
    // Classes 1 to 4 require the named channels strictly above 190 and the others strictly below,
    // so any 190 fails. Class 0, and also 7 and −1, mark a pixel with any channel below 190. The
    // white neighbours must stay 0.
    const Case cases[] = {
        {{191, 189, 189}, 1, true},  {{190, 0, 0}, 1, false},    {{255, 190, 0}, 1, false},
        {{189, 191, 189}, 2, true},  {{0, 190, 0}, 2, false},    {{189, 189, 191}, 3, true},
        {{0, 0, 190}, 3, false},     {{189, 189, 189}, 4, true}, {{190, 0, 0}, 4, false},
        {{190, 190, 190}, 0, false}, {{190, 190, 189}, 0, true}, {{255, 255, 255}, 0, false},
        {{189, 255, 255}, 0, true},  {{189, 255, 255}, 7, true}, {{190, 190, 190}, -1, false},
    };
    for (const Case &c : cases) {
        Raster img(3, 1, {255, 255, 255});
        img.setPixel(1, 0, c.pixel);
        const auto bytes = detect::buildMarkMask(img, c.cls).toBytes();
        EXPECT_EQ(bytes[1] == 1, c.mark) << int(c.pixel.r) << "," << int(c.pixel.g) << ","
                                         << int(c.pixel.b) << " class " << c.cls;
        EXPECT_EQ(bytes[0] + bytes[2], 0);
    }
}

TEST(DetectPasses, MarkMaskMatchesTheReferenceOnTexturedImages) {
    for (int cls = 0; cls <= 4; ++cls)
        for (auto [w, h] : {std::pair{1, 1}, std::pair{33, 7}, std::pair{100, 40}}) {
            Raster img(w, h);
            std::mt19937 rng(static_cast<unsigned>(cls * 31 + w));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Channels are drawn from 170 to 210, so every comparison with 190 goes both
                    // ways across the image.
                    auto v = [&] { return static_cast<std::uint8_t>(170 + rng() % 41); };
                    img.setPixel(x, y, {v(), v(), v()});
                }
            EXPECT_EQ(detect::buildMarkMask(img, cls).toBytes(), test::refMarkMask(img, cls).m)
                << "class " << cls;
        }
}

// Handwriting-like scans: wavy strokes whose spacing straddles the gap, dots
// and scribbles in colours near the level 190, marks of every class. Widths
// on both sides of the 64-pixel packing, full blocks and tails.
Raster handwritingImage(int w, int h, int spacing, unsigned seed) {
    std::mt19937 rng(seed);
    Raster img(w, h, {255, 255, 255});
    auto inkColour = [&]() -> Rgb {
        const std::uint8_t near[] = {0, 60, 188, 189, 190, 191, 192, 255};
        auto c = [&] { return near[rng() % 8]; };
        return {c(), c(), c()};
    };
    // One ink line per spacing rows, each with its own colour, wave phase and thickness of 1 to 4
    // rows. Lines whose spacing is near the gap test whether fills join neighbouring lines.
    for (int line = 0; line * spacing < h; ++line) {
        const Rgb ink = inkColour();
        const double phase = (rng() % 100) / 10.0;
        const int thick = 1 + static_cast<int>(rng() % 4);
        for (int x = 0; x < w; ++x) {
            if (rng() % 23 == 0)
                continue; // pen lifts
            const int y0 = line * spacing + static_cast<int>(6 * std::sin(x / 9.0 + phase));
            for (int t = 0; t < thick; ++t)
                if (y0 + t >= 0 && y0 + t < h)
                    img.setPixel(x, y0 + t, ink);
        }
    }
    // One scattered dot for every 40 pixels adds isolated marks of random classes.
    for (int k = 0; k < w * h / 40; ++k)
        img.setPixel(static_cast<int>(rng() % w), static_cast<int>(rng() % h), inkColour());
    return img;
}

TEST(DetectPasses, PackedPassesMatchTheReferenceOnHandwriting) {
    struct Case {
        int w, h, spacing, gap;
    };
    // Spacings sit just below, at and just above each gap (44 and 46 against 45, 88 and 90 against
    // 90), and the widths fall on both sides of 64 and 128.
    const Case cases[] = {{64, 40, 9, 10},    {130, 90, 44, 45},  {200, 150, 46, 45},
                          {257, 120, 30, 45}, {320, 260, 90, 90}, {191, 300, 88, 90}};
    for (const Case &c : cases)
        for (unsigned seed = 0; seed < 3; ++seed) {
            const Raster img = handwritingImage(c.w, c.h, c.spacing, seed * 7 + c.w);
            for (int cls = 0; cls <= 4; ++cls) {
                SCOPED_TRACE(testing::Message()
                             << c.w << "x" << c.h << " seed " << seed << " class " << cls);
                const test::ByteMask ref = test::refMarkMask(img, cls);
                const RunMask mark = detect::buildMarkMask(img, cls);
                // ASSERT stops this class before the chained passes run on a mask that already
                // differs.
                ASSERT_EQ(mark.toBytes(), ref.m);
                const RunMask h = detect::fillHorizontal(mark, c.gap);
                const RunMask v = detect::fillVertical(mark, c.gap);
                const test::ByteMask refV = test::refFillV(ref, c.gap);
                EXPECT_EQ(toByte(v).m, refV.m);
                // The reference chain mirrors the run-mask chain below: both fills start from the
                // same mark mask, the walk clears h against v, and the result is intersected with
                // v again.
                const test::ByteMask walked =
                    test::refAnd(test::refClearWalk(test::refFillH(ref, c.gap), refV), refV);
                const RunMask closed = detect::intersect(detect::clearWalk(h, v), v);
                EXPECT_EQ(toByte(closed).m, walked.m);
                for (auto [mn, mx] : {std::pair{2, 10}, std::pair{10, 40}, std::pair{20, 80}})
                    EXPECT_EQ(toByte(detect::filterRuns(closed, mn, mx)).m,
                              test::refFilterRuns(walked, mn, mx).m);
            }
        }
}

} // namespace
} // namespace r57::image
