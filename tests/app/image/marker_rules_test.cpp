// The projector monitor table and the ring marks, without a window.
#include "image/detection/marker_geometry.h"
#include "image/detection/marker_ring.h"
#include "image/geometry/monitor_table.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using r57::image::Rgb;

// Twelve 100 x 50 screens side by side from x = -100, with screen 1 primary. Device names count
// from 1, so entry 9 is DISPLAY10, and right is left + width. The lookups show the edges: x = 0
// belongs to screen 1, not 0, and y = 50 lies in none, so right and bottom are exclusive.
TEST(MonitorTable, FromScreens) {
    r57::image::MonitorTable table;
    std::vector<r57::image::ScreenArea> screens;
    for (int i = 0; i < 12; ++i) {
        screens.push_back({i * 100 - 100, 0, 100, 50, i == 1});
    }
    r57::image::fillMonitorTable(table, screens);
    EXPECT_EQ(table.count, 12);
    EXPECT_EQ(table.entries[0].deviceName, "DISPLAY1");
    EXPECT_EQ(table.entries[9].deviceName, "DISPLAY10");
    EXPECT_EQ(table.entries[0].left, -100);
    EXPECT_EQ(table.entries[0].right, 0);
    EXPECT_EQ(table.entries[1].flags, r57::image::MonitorPrimaryFlag);
    EXPECT_EQ(r57::image::monitorContaining(table, -1, 10), 0);
    EXPECT_EQ(r57::image::monitorContaining(table, 0, 10), 1);
    EXPECT_EQ(r57::image::monitorContaining(table, 0, 50), -1);
}

TEST(MarkerRules, Geometry) {
    struct Case {
        r57::image::ScreenArea monitor;
        int d, k, m;
    };
    // Each monitor is given as left, top, width, height, and all three values must match exactly
    // for both sizes.
    const Case cases[] = {{{0, 0, 1024, 768}, 27, 4, 16}, {{0, 0, 1920, 1080}, 51, 8, 23}};
    for (const Case &c : cases) {
        const auto g = r57::image::computeMarkerGeometry(c.monitor);
        EXPECT_EQ(g.d, c.d);
        EXPECT_EQ(g.k, c.k);
        EXPECT_EQ(g.m, c.m);
    }
    // A monitor left of the primary one: the places follow its own rectangle.
    const auto g = r57::image::computeMarkerGeometry({-1024, 100, 1024, 768});
    EXPECT_EQ(g.places[0].x, -1024);
    EXPECT_EQ(g.places[0].y, 116);
    EXPECT_EQ(g.places[1].x, -27);
    EXPECT_EQ(g.places[1].y, 116);
    EXPECT_EQ(g.places[2].x, -27);
    EXPECT_EQ(g.places[2].y, 100 + 768 - 27 - 16);
    EXPECT_EQ(g.places[3].x, -1024);
    EXPECT_EQ(g.places[3].y, 100 + 768 - 27 - 16);
}

// Renders a 27-pixel ring for three mark colours. The outline is black, or white around a black
// mark. Pixels outside and in the centre take MarkerKeyColour, and the outline bounds the ring on
// both its outer and inner edge.
TEST(MarkerRules, RingPixels) {
    using r57::image::MarkerKeyColour;
    struct Case {
        Rgb mark;
        Rgb outline;
    };
    for (const Case c : {Case{{255, 0, 0}, {0, 0, 0}}, Case{{255, 255, 255}, {0, 0, 0}},
                         Case{{0, 0, 0}, {255, 255, 255}}}) {
        const auto ring = r57::image::renderMarkerRing(27, 4, c.mark);
        ASSERT_EQ(ring.width(), 27);
        ASSERT_EQ(ring.height(), 27);
        EXPECT_EQ(ring.pixel(0, 0), MarkerKeyColour);   // outside
        EXPECT_EQ(ring.pixel(26, 26), MarkerKeyColour); // outside
        EXPECT_EQ(ring.pixel(13, 13), MarkerKeyColour); // inside
        EXPECT_EQ(ring.pixel(13, 5), MarkerKeyColour);  // inside, next to the inner edge
        EXPECT_EQ(ring.pixel(13, 0), c.outline);        // outer outline
        EXPECT_EQ(ring.pixel(0, 13), c.outline);
        EXPECT_EQ(ring.pixel(13, 2), c.mark); // the ring
        EXPECT_EQ(ring.pixel(24, 13), c.mark);
        EXPECT_EQ(ring.pixel(13, 4), c.outline); // inner outline
        // Symmetric: the ring looks the same from every side.
        for (int y = 0; y < 27; ++y) {
            for (int x = 0; x < 27; ++x) {
                ASSERT_EQ(ring.pixel(x, y), ring.pixel(26 - x, y)) << x << "," << y;
                ASSERT_EQ(ring.pixel(x, y), ring.pixel(y, x)) << x << "," << y;
            }
        }
    }
}
} // namespace
