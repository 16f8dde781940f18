/*
 * Tests WarpToQuad, which maps a source raster onto a four-corner quad given in the order
 * top-left, top-right, bottom-right, bottom-left, inside a white output as wide and tall as the
 * largest corner coordinates. The tests check that an axis-parallel rectangle gives exactly
 * resize's output, and that skewed quads keep each source corner's colour and show no holes. They
 * also check that nothing appears left of the quad, and that the fast and checked row loops give
 * identical images. Two threads must match one, with progress reported only on the calling thread;
 * an empty source or a flat quad gives nothing.
 */
#include "image/geometry/warp_to_quad.h"
#include "image/geometry/warp_to_quad_detail.h"
#include "image/pixels/resize.h"

#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <thread>

#include <cmath>
#include <string>

namespace r57::image {
namespace {

// The && stops before std::equal unless both sizes match, so equal byte counts are assured when
// bytes are compared.
bool same(const Raster &a, const Raster &b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::equal(a.data(), a.data() + a.byteSize(), b.data());
}

TEST(WarpToQuad, AxisParallelRectangleIsAPlainResize) {
    const Raster src = r57::testing::makePattern(64, 36);
    for (auto [w, h] : {std::pair{64, 36}, std::pair{100, 70}, std::pair{30, 20}}) {
        int calls = 0;
        // The progress callback is counted to show it is called at least once per warp.
        const Raster out =
            WarpToQuad(src, {Point{0, 0}, Point{w, 0}, Point{w, h}, Point{0, h}}, [&] { ++calls; });
        // A rectangle anchored at the origin must give resize's bytes exactly, with no extra edge
        // softening.
        EXPECT_TRUE(same(out, resize(src, w, h))) << w << "x" << h;
        EXPECT_GE(calls, 1);
    }
    // The identity warp returns its input.
    EXPECT_TRUE(
        same(WarpToQuad(src, {Point{0, 0}, Point{64, 0}, Point{64, 36}, Point{0, 36}}), src));
}

// A source whose four quadrants have four colours.
Raster quadrants(int w, int h) {
    // Colour index is (bottom half) * 2 + (right half): 0 red top-left, 1 green top-right, 2 blue
    // bottom-left, 3 yellow bottom-right.
    Raster r(w, h);
    const Rgb c[4] = {{200, 0, 0}, {0, 200, 0}, {0, 0, 200}, {200, 200, 0}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            r.setPixel(x, y, c[(y >= h / 2) * 2 + (x >= w / 2)]);
    return r;
}

// The sign shows which side of the line a->b the point lies on; for corners in this test's
// clockwise-on-screen order, interior points give positive values.
double cross(Point a, Point b, double x, double y) {
    return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
}

// Strictly inside the quad, at least `margin` pixels from each edge.
bool inside(const std::array<Point, 4> &q, double x, double y, double margin) {
    for (int i = 0; i < 4; ++i) {
        const Point a = q[static_cast<std::size_t>(i)],
                    b = q[static_cast<std::size_t>((i + 1) % 4)];
        const double len = std::hypot(b.x - a.x, b.y - a.y);
        // Dividing by the edge length turns the cross product into the perpendicular distance from
        // that edge.
        if (cross(a, b, x, y) / len < margin)
            return false;
    }
    return true;
}

TEST(WarpToQuad, SkewedQuadsPutCornersInPlaceAndLeaveNoHoles) {
    const std::array<std::array<Point, 4>, 4> quads = {{
        {Point{0, 10}, Point{180, 0}, Point{170, 120}, Point{8, 130}},
        {Point{20, 0}, Point{200, 25}, Point{190, 140}, Point{0, 110}},
        {Point{0, 0}, Point{97, 3}, Point{101, 77}, Point{2, 71}},
        {Point{5, 0}, Point{400, 30}, Point{380, 290}, Point{0, 260}},
    }};
    const Raster src = quadrants(120, 80);
    // Reordered to the quad's corner order: corner 2 is bottom-right (yellow) and corner 3
    // bottom-left (blue).
    const Rgb colour[4] = {{200, 0, 0}, {0, 200, 0}, {200, 200, 0}, {0, 0, 200}};
    for (const auto &q : quads) {
        const Raster out = WarpToQuad(src, q);
        int maxX = 0, maxY = 0;
        for (Point p : q) {
            maxX = std::max(maxX, p.x);
            maxY = std::max(maxY, p.y);
        }
        // The output is sized by the largest corner coordinates and is never cropped to the
        // smallest.
        ASSERT_EQ(out.width(), maxX);
        ASSERT_EQ(out.height(), maxY);
        // Each corner's neighbourhood shows the source corner's colour.
        const double cx = (q[0].x + q[1].x + q[2].x + q[3].x) / 4.0;
        const double cy = (q[0].y + q[1].y + q[2].y + q[3].y) / 4.0;
        for (int i = 0; i < 4; ++i) {
            const Point p = q[static_cast<std::size_t>(i)];
            // A point 15% of the way from the corner towards the centroid, truncated, lies inside
            // the quad and clear of the soft edge band.
            const int x = static_cast<int>(p.x + (cx - p.x) * 0.15);
            const int y = static_cast<int>(p.y + (cy - p.y) * 0.15);
            EXPECT_EQ(out.pixel(x, y), colour[i]) << "corner " << i;
        }
        // No white speck anywhere inside (the source has no white). The soft
        // band along the edges is up to two source pixels wide.
        const double scale = std::max(static_cast<double>(maxX) / src.width(),
                                      static_cast<double>(maxY) / src.height());
        // One pixel plus two source pixels scaled to the output. For the last quad the scale is
        // max(400/120, 290/80) = 3.625, so the margin is 8.25.
        const double margin = 1 + 2 * scale;
        int specks = 0;
        for (int y = 0; y < out.height(); ++y)
            for (int x = 0; x < out.width(); ++x)
                if (inside(q, x + 0.5, y + 0.5, margin) && out.pixel(x, y) == (Rgb{255, 255, 255}))
                    ++specks;
        EXPECT_EQ(specks, 0);
        // A solid source gives a solid area: no hole shows, not even averaged
        // with its neighbours.
        const Raster solid = WarpToQuad(Raster(src.width(), src.height(), {200, 0, 0}), q);
        int light = 0;
        for (int y = 0; y < solid.height(); ++y)
            for (int x = 0; x < solid.width(); ++x)
                if (inside(q, x + 0.5, y + 0.5, margin) && !(solid.pixel(x, y) == Rgb{200, 0, 0}))
                    ++light;
        EXPECT_EQ(light, 0);
        // Outside the quad the image stays white.
        EXPECT_EQ(out.pixel(0, out.height() - 1), (Rgb{255, 255, 255}));
    }
}

TEST(WarpToQuad, NothingIsWrittenLeftOfARowsFirstPixel) {
    // The left edge starts at x = 40; nothing may appear at x = 1 of any row.
    const Raster src(60, 40, {0, 0, 0});
    // The quad's leftmost corners are at x = 40 and 45, so columns 0 to 19 must stay white on
    // every row.
    const Raster out =
        WarpToQuad(src, {Point{40, 0}, Point{200, 10}, Point{190, 120}, Point{45, 100}});
    ASSERT_FALSE(out.empty());
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(out.pixel(x, y), (Rgb{255, 255, 255})) << x << "," << y;
}

// The fast row loops (rows nearly level, steep rows) and the checked loop
// write the same cells: the warp gives the same image whichever serves.
TEST(WarpToQuad, FastRowLoopsMatchTheCheckedLoop) {
    struct Case {
        const char *what;
        std::array<Point, 4> quad;
    };
    // The cases vary edge slopes, corner order, mirroring and the output's size relative to the
    // source, so that each specialised row loop and its boundaries are exercised.
    const Case cases[] = {
        {"shallow", {Point{0, 10}, Point{180, 0}, Point{170, 120}, Point{8, 130}}},
        {"shallow, rising the other way",
         {Point{0, 0}, Point{190, 30}, Point{180, 150}, Point{6, 140}}},
        {"rows rising by one working row a step",
         {Point{0, 0}, Point{300, 180}, Point{300, 320}, Point{0, 140}}},
        {"the same, mirrored", {Point{300, 0}, Point{0, 180}, Point{0, 320}, Point{300, 140}}},
        {"steep", {Point{100, 0}, Point{130, 200}, Point{30, 220}, Point{0, 20}}},
        {"steep, mirrored", {Point{30, 0}, Point{0, 200}, Point{100, 220}, Point{130, 20}}},
        {"mirrored left to right", {Point{180, 0}, Point{0, 10}, Point{8, 130}, Point{170, 120}}},
        {"upside down", {Point{8, 130}, Point{170, 120}, Point{180, 0}, Point{0, 10}}},
        {"every corner on an edge", {Point{0, 0}, Point{200, 3}, Point{197, 160}, Point{2, 157}}},
        {"rows crossing band edges", {Point{0, 0}, Point{160, 90}, Point{150, 300}, Point{5, 210}}},
        {"larger than the source", {Point{3, 0}, Point{420, 25}, Point{400, 330}, Point{0, 300}}},
    };
    // One source is larger than most quads and one is smaller, with a different seed, covering
    // both shrinking and enlarging.
    for (const Raster &src :
         {r57::testing::makePattern(150, 140), r57::testing::makePattern(61, 37, 3)}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", source " + std::to_string(src.width()) + "x" +
                         std::to_string(src.height()));
            // Both runs pass an empty progress callback; only the row-loop choice differs.
            const Raster fast = detail::warpToQuad(src, c.quad, {}, detail::WarpRowLoops::Fastest);
            const Raster checked =
                detail::warpToQuad(src, c.quad, {}, detail::WarpRowLoops::CheckedOnly);
            ASSERT_FALSE(fast.empty());
            EXPECT_TRUE(same(fast, checked));
            EXPECT_TRUE(same(fast, WarpToQuad(src, c.quad)))
                << "the program's warp is the fast one";
        }
    }
}

// The bands shared out between two threads make the image one thread makes,
// and the progress comes in the same steps, on the calling thread only.
TEST(WarpToQuad, TwoThreadsMatchOne) {
    const Raster src = r57::testing::makePattern(160, 420);
    // The quad is about 900 rows tall from a 420-row source, giving enough bands for work to be
    // shared.
    const std::array<Point, 4> quad{Point{0, 20}, Point{300, 0}, Point{310, 900}, Point{12, 870}};
    const auto caller = std::this_thread::get_id();
    int calls[2] = {0, 0};
    bool elsewhere = false;
    Raster out[2];
    for (int i = 0; i < 2; ++i) {
        // i is captured by value so each run counts into its own slot; elsewhere stays set once
        // any call comes from another thread.
        const WarpProgress progress = [&, i] {
            ++calls[i];
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
        };
        out[i] =
            detail::warpToQuad(src, quad, progress, detail::WarpRowLoops::Fastest,
                               i == 0 ? detail::WarpThreads::One : detail::WarpThreads::Available);
    }
    ASSERT_FALSE(out[0].empty());
    EXPECT_TRUE(same(out[0], out[1]));
    EXPECT_EQ(calls[0], 9); // 420 rows in steps of 43
    EXPECT_EQ(calls[1], calls[0]);
    // Progress must never be called from a worker thread.
    EXPECT_FALSE(elsewhere);
}

TEST(WarpToQuad, EmptySourceOrFlatQuadGiveNothing) {
    // An empty source gives an empty result whatever the quad.
    EXPECT_TRUE(WarpToQuad(Raster{}, {Point{0, 0}, Point{9, 1}, Point{9, 9}, Point{0, 8}}).empty());
    // All four corners lie on y = 0, so the quad has no area.
    EXPECT_TRUE(
        WarpToQuad(Raster(4, 4), {Point{0, 0}, Point{9, 0}, Point{8, 0}, Point{0, 0}}).empty());
}

} // namespace
} // namespace r57::image
