/*
 * Tests for board-image composition: whitening light pixels, choosing a smoothing kernel by screen
 * size, the plausibility check on a detected quad, the default rectangle and display fitting, and
 * the full ComposeProjection then ComposeLayers path. The composition tests share a Scene with a
 * white body, a black stroke and a grey square, and a solid blue screenshot. Any blue pixel in the
 * merged image therefore comes from the projection layer, and black or grey pixels come from the
 * handwriting. ComposeLayers reads the Composition that ComposeProjection filled, so each test
 * calls them in that order.
 */
#include "image/board_image.h"
#include "image/pixels/cut_rect.h"

#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <memory>

namespace r57::image {
namespace {

// All three channels above 180 turn the pixel white, so {200, 230, 181} becomes white. A single
// channel at exactly 180 leaves the pixel unchanged, which shows the threshold is strict.
TEST(WhitenBoardImage, ThresholdAt180) {
    struct Case {
        Rgb in, out;
    };
    const Case cases[] = {{{181, 181, 181}, {255, 255, 255}}, {{180, 255, 255}, {180, 255, 255}},
                          {{255, 180, 255}, {255, 180, 255}}, {{255, 255, 180}, {255, 255, 180}},
                          {{200, 230, 181}, {255, 255, 255}}, {{0, 0, 0}, {0, 0, 0}}};
    // One row holds one pixel per case, so the index streamed into a failure message names the
    // case.
    Raster r(6, 1);
    for (int i = 0; i < 6; ++i)
        r.setPixel(i, 0, cases[i].in);
    WhitenBoardImage(r);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(r.pixel(i, 0), cases[i].out) << i;
}

// Each test kernel has one centre weight with divisor 1, so a uniform grey of 10 comes out as 20
// for large and 30 for small. Large needs both width ≥ 1024 and height ≥ 768: 1023 x 768 and 1280
// x 767 each pick small.
TEST(SmoothProjection, KernelChoiceAt1024By768) {
    SmoothingKernels k;
    k.large = {{0, 0, 0, 0, 2, 0, 0, 0, 0}, 1};
    k.small = {{0, 0, 0, 0, 3, 0, 0, 0, 0}, 1};
    struct Case {
        int w, h;
        bool large;
    };
    const Case cases[] = {{1024, 768, true},
                          {1920, 1080, true},
                          {1023, 768, false},
                          {1280, 767, false},
                          {0, 0, false}};
    for (const Case &c : cases) {
        // Addresses are compared, so smoothingKernelFor must return a reference to a member of k.
        EXPECT_EQ(&smoothingKernelFor(k, c.w, c.h), c.large ? &k.large : &k.small);
        const Raster out = SmoothProjection(Raster(2, 2, {10, 10, 10}), c.w, c.h, k);
        EXPECT_EQ(out.pixel(1, 1).r, c.large ? 20 : 30) << c.w << "x" << c.h;
    }
    // Default-constructed kernels are both a 3x3 box of ones divided by 9.
    EXPECT_EQ(SmoothingKernels{}.large, (Kernel3x3{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}));
    EXPECT_EQ(SmoothingKernels{}.small, (Kernel3x3{{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}));
}

// Each case moves one corner of the 900 x 600 rectangle. A top or bottom side that slopes by more
// than a fifth of the height (101 > 100) fails. So does a left or right side that leans by more
// than a fifth of the width (201 > 200). Exactly 100 or 200 still passes.
TEST(IsPlausibleQuad, EachSideAgainstAFifthOfTheScreenshot) {
    // Screenshot 1000 x 500: limits 200 across, 100 down.
    const ProjectionCorners square{{Point{0, 0}, Point{900, 0}, Point{900, 600}, Point{0, 600}}};
    EXPECT_TRUE(IsPlausibleQuad(square, 1000, 500));
    struct Case {
        int corner;
        Point move;
        bool plausible;
    };
    const Case cases[] = {{1, {0, 100}, true},  {1, {0, 101}, false},  {2, {200, 0}, true},
                          {2, {201, 0}, false}, {3, {0, -101}, false}, {0, {-201, 0}, false},
                          {0, {0, 0}, true}};
    for (const Case &c : cases) {
        ProjectionCorners q = square;
        auto &p = q.p[static_cast<std::size_t>(c.corner)];
        p.x += c.move.x;
        p.y += c.move.y;
        EXPECT_EQ(IsPlausibleQuad(q, 1000, 500), c.plausible) << c.corner;
    }
}

TEST(DefaultRectangle, SeventyTwoHundredthsOfTheBoardAtTheScreenshotsAspect) {
    // The second call traces the same way: trunc(1728 x 0.72) = 1244 and trunc(1244 x 1024 / 768)
    // = 1658.
    const ProjectionCorners c = defaultRectangle(1800, 1920, 1080);
    // trunc(1800 x 0.9 x 0.8) = 1296; trunc(1296 x 1920 / 1080) = 2304.
    EXPECT_EQ(
        c, (ProjectionCorners{{Point{0, 0}, Point{2304, 0}, Point{2304, 1296}, Point{0, 1296}}}));
    EXPECT_EQ(defaultRectangle(1728, 1024, 768).p[2], (Point{1658, 1244}));
    EXPECT_EQ(defaultRectangle(100, 5, 0).p[2], (Point{0, 72}));
}

TEST(FitDisplaySize, BoardOnAFullHdScreen) {
    // The expected height is the width times the ratio, truncated: 1122 x 0.75 = 841.5, giving
    // 841.
    EXPECT_EQ(FitDisplaySize(1920, 1080, 0.75), (Size{1122, 841}));
    // The position is a tenth of each size, truncated: 112 and 84. The second argument is added to
    // y, so 84 + 172 = 256.
    EXPECT_EQ(defaultProjectionPosition({1122, 841}, 0), (Point{112, 84}));
    EXPECT_EQ(defaultProjectionPosition({1122, 841}, 172), (Point{112, 256}));
    // A flat image is limited by the width instead.
    EXPECT_EQ(FitDisplaySize(1920, 1080, 0.25).width, 1899);
    // With the first flag set the expected ratio is 1800 / (2400 x 0.75) = 1; without it the ratio
    // is 1800 / 2400.
    EXPECT_DOUBLE_EQ(displayAspectRatio(2400, 1800, true, true), 1800 / (2400 * 0.75));
    EXPECT_DOUBLE_EQ(displayAspectRatio(2400, 1800, false, true), 0.75);
}

// A board body 300 x 200: white paper, a black stroke across, and a grey
// square; the screenshot is solid blue.
struct Scene {
    BoardImage board;
    // The screenshot is 100 x 50, which gives the 2:1 shape of the default projection below.
    Raster shot{100, 50, {0, 0, 200}};
    Scene() {
        board.body = Raster(300, 200, {255, 255, 255});
        for (int x = 0; x < 300; ++x)
            board.body.setPixel(x, 100, {0, 0, 0});
        for (int y = 20; y < 30; ++y)
            for (int x = 20; x < 30; ++x)
                board.body.setPixel(x, y, {90, 90, 90});
        board.loadedWidth = 300;
        board.loadedHeight = 200;
    }
};

// The detected quad is an upright 200 x 100 box at (50, 60), so the projection sits at its first
// corner with its size. Merged keeps the body's size. Inside the box, white paper gives way to the
// projection while the black stroke at row 100 stays on top.
TEST(ComposeLayers, BoardOutsideProjectionInsideHandwritingOnTop) {
    Scene s;
    ComposeRequest req;
    req.screenshot = std::make_shared<const Raster>(s.shot);
    req.detected.p = {Point{50, 60}, Point{250, 60}, Point{250, 160}, Point{50, 160}};
    req.display = {600, 400};
    Composition c;
    ASSERT_TRUE(ComposeProjection(s.board, req, c));
    EXPECT_FALSE(c.atDefaultPosition);
    EXPECT_EQ(c.projectionPosition, (Point{50, 60}));
    EXPECT_EQ(c.projection.width(), 200);
    EXPECT_EQ(c.projection.height(), 100);
    Raster merged;
    ASSERT_EQ(ComposeLayers(c, merged), kComposeOk);
    ASSERT_EQ(merged.width(), 300);
    ASSERT_EQ(merged.height(), 200);
    struct Case {
        int x, y;
        Rgb want;
    };
    const Case cases[] = {
        {10, 10, {255, 255, 255}}, // board outside
        {25, 25, {90, 90, 90}},    // handwriting outside
        {100, 80, {0, 0, 200}},    // projection inside
        {100, 100, {0, 0, 0}},     // handwriting over the projection
        {20, 100, {0, 0, 0}},      // handwriting outside
        {260, 150, {255, 255, 255}},
    };
    for (const Case &k : cases)
        EXPECT_EQ(merged.pixel(k.x, k.y), k.want) << k.x << "," << k.y;
}

// With no detected corners, the position is a tenth of the 600 x 400 display. corners.p[2] holds
// the projection's size, not an absolute corner. The layer spans x 60 to 347, but merged stays 300
// wide, so it is clipped at the board's right edge.
TEST(ComposeProjection, NothingFoundUsesTheDefaultRectangleAtTheDefaultPosition) {
    Scene s;
    ComposeRequest req;
    req.screenshot = std::make_shared<const Raster>(s.shot);
    req.display = {600, 400};
    Composition c;
    ASSERT_TRUE(ComposeProjection(s.board, req, c));
    EXPECT_TRUE(c.atDefaultPosition);
    EXPECT_EQ(c.projectionPosition, (Point{60, 40}));
    // Height 0.72 x 200 = 144, width at 2:1.
    EXPECT_EQ(c.projection.height(), 144);
    EXPECT_EQ(c.projection.width(), 288);
    EXPECT_EQ(c.corners.p[0], (Point{60, 40}));
    EXPECT_EQ(c.corners.p[2], (Point{288, 144}));
    Raster merged;
    ASSERT_EQ(ComposeLayers(c, merged), kComposeOk);
    EXPECT_EQ(merged.width(), 300);
    EXPECT_EQ(merged.pixel(59, 50), (Rgb{255, 255, 255}));
    EXPECT_EQ(merged.pixel(60, 50), (Rgb{0, 0, 200}));
    EXPECT_EQ(merged.pixel(299, 183), (Rgb{0, 0, 200})); // the layer runs past the board's edge
}

// The top side slopes 30 rows, more than a fifth of the screenshot's 50 rows. The position
// therefore falls back to a tenth of 500 x 300. The quad keeps the detected shape relative to the
// first corner: (250 − 50, 90 − 60) = (200, 30).
TEST(ComposeProjection, SkewedBeyondAFifthIsWarpedButPlacedAtTheDefault) {
    Scene s;
    ComposeRequest req;
    req.screenshot = std::make_shared<const Raster>(s.shot);
    req.detected.p = {Point{50, 60}, Point{250, 90}, Point{250, 160}, Point{50, 160}};
    req.display = {500, 300};
    Composition c;
    ASSERT_TRUE(ComposeProjection(s.board, req, c));
    EXPECT_TRUE(c.atDefaultPosition);
    EXPECT_EQ(c.projectionPosition, (Point{50, 30}));
    EXPECT_EQ(c.projection.height(), 100);
    EXPECT_EQ(c.quad.p[1], (Point{200, 30}));
}

// In strip mode the merged image takes whole's 260 rows. The header and footer rows come from
// whole, and the detected y of 0 is shifted down by the 30-row header. Body row 100 therefore
// lands at merged row 130.
TEST(ComposeLayers, StripsCoverTheProjectionAndNothingToCompose) {
    Scene s;
    Raster whole(300, 260, {255, 255, 255});
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 300; ++x)
            whole.setPixel(x, y, {10, 200, 10});
    for (int y = 230; y < 260; ++y)
        for (int x = 0; x < 300; ++x)
            whole.setPixel(x, y, {200, 10, 10});
    s.board.whole = whole;
    s.board.header = cutRect(whole, {0, 0, 300, 30});
    s.board.footer = cutRect(whole, {0, 230, 300, 260});
    s.board.headerHeight = 30;
    s.board.footerHeight = 30;
    s.board.stripMode = true;
    ComposeRequest req;
    req.screenshot = std::make_shared<const Raster>(s.shot);
    req.detected.p = {Point{50, 0}, Point{250, 0}, Point{250, 200}, Point{50, 200}};
    req.display = {600, 400};
    Composition c;
    ASSERT_TRUE(ComposeProjection(s.board, req, c));
    EXPECT_EQ(c.projectionPosition, (Point{50, 30}));
    Raster merged;
    ASSERT_EQ(ComposeLayers(c, merged), kComposeOk);
    EXPECT_EQ(merged.height(), 260);
    EXPECT_EQ(merged.pixel(100, 20), (Rgb{10, 200, 10}));  // header above
    EXPECT_EQ(merged.pixel(100, 80), (Rgb{0, 0, 200}));    // projection
    EXPECT_EQ(merged.pixel(100, 130), (Rgb{0, 0, 0}));     // handwriting, body row 100
    EXPECT_EQ(merged.pixel(100, 235), (Rgb{200, 10, 10})); // footer over the projection

    // A Composition holding only the base gives kComposeNothing, and the output raster keeps its 1
    // x 1 size.
    Composition empty;
    empty.base = c.base;
    Raster untouched(1, 1);
    EXPECT_EQ(ComposeLayers(empty, untouched), kComposeNothing);
    EXPECT_EQ(untouched.width(), 1);
}

TEST(ComposeProjection, KeepsNoReferenceToTheScreenshot) {
    // Handed over, the screenshot is gone once composed; a reference the
    // caller keeps for later warps stays valid and unchanged.
    for (const bool callerKeeps : {false, true}) {
        Scene s;
        ComposeRequest req;
        req.screenshot = std::make_shared<const Raster>(s.shot);
        req.display = {600, 400};
        // Keeping a second shared_ptr decides whether the weak_ptr may expire after the moved
        // request is consumed.
        std::shared_ptr<const Raster> kept = callerKeeps ? req.screenshot : nullptr;
        const std::weak_ptr<const Raster> watch = req.screenshot;
        Composition c;
        ASSERT_TRUE(ComposeProjection(s.board, std::move(req), c));
        EXPECT_EQ(watch.expired(), !callerKeeps);
        if (callerKeeps) {
            EXPECT_EQ(kept->width(), 100);
            EXPECT_EQ(kept->pixel(99, 49), (Rgb{0, 0, 200}));
        }
        // (144, 72) is the centre of the 288 x 144 default projection.
        EXPECT_EQ(c.projection.pixel(144, 72), (Rgb{0, 0, 200}));
    }
}

} // namespace
} // namespace r57::image
