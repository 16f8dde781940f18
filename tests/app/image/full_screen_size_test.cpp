#include "image/geometry/full_screen_size.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace r57::image {
namespace {

struct FullScreenCase {
    const char *name;
    int screenWidth;
    int screenHeight;
    double ratio;
    Size display;
    Point origin;
};

TEST(FullScreenDisplaySize, Table) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const FullScreenCase cases[] = {
        // 4:3 is too tall for the screen's width: bars left and right.
        {"4:3 on full HD", 1920, 1080, 0.75, {1440, 1080}, {240, 0}},
        // A low wide image fills the width: bars above and below.
        {"wide on full HD", 1920, 1080, 0.375, {1920, 720}, {0, 180}},
        {"exactly the screen", 1920, 1080, 0.5625, {1920, 1080}, {0, 0}},
        // Odd margins are halved toward zero.
        {"odd margin", 1001, 700, 1.0, {700, 700}, {150, 0}},
        {"no ratio", 1920, 1080, 0.0, {}, {960, 540}},
        {"negative ratio", 1920, 1080, -1.0, {}, {960, 540}},
        {"ratio not a number", 1920, 1080, nan, {}, {960, 540}},
        {"no screen", 0, 1080, 0.75, {}, {0, 540}},
    };
    for (const FullScreenCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Size display = FullScreenDisplaySize(c.screenWidth, c.screenHeight, c.ratio);
        EXPECT_EQ(display, c.display);
        EXPECT_EQ(centredOrigin({c.screenWidth, c.screenHeight}, display), c.origin);
    }
}

TEST(FullScreenDisplaySize, SqueezedWideBoardIsThreeQuartersAsWide) {
    // A board tall enough for the screen's height to limit both views.
    const double plain = displayAspectRatio(2400, 1800, true, false);
    const double squeezed = displayAspectRatio(2400, 1800, true, true);
    const Size wide = FullScreenDisplaySize(1920, 1080, plain);
    const Size narrow = FullScreenDisplaySize(1920, 1080, squeezed);
    EXPECT_EQ(wide, (Size{1440, 1080}));
    EXPECT_EQ(narrow, (Size{1080, 1080}));
    EXPECT_EQ(narrow.width * 4, wide.width * 3);
}

} // namespace
} // namespace r57::image
