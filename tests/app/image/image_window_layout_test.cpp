/*
 * Tests the image window's layout arithmetic without creating a window: the button row offsets,
 * which monitor's origin the window is placed on, the first fitted placement, and how
 * ImageWindowLayout answers resize, maximise, restore, show and aspect-change notifications. Most
 * cases start from placed() and compare the display size, the size the window is asked to resize
 * to, and the stored window size. The expected numbers follow a fixed frame: the window is the
 * display plus 20 in width and 110 in height, and the display sits at (4, 44) in the client.
 */
#include "image/window_model/image_window_layout.h"

#include <gtest/gtest.h>

namespace r57::image {
namespace {

constexpr Size kScreen{1920, 1080};

TEST(ImageWindowButtonRow, WideBoardsShowTheAspectButton) {
    // With the aspect button shown there are six slots 38 pixels apart; without it, the five other
    // buttons keep those steps starting from 0.
    EXPECT_EQ(imageWindowButtonRow(true), (ButtonRow{0, true, 38, 76, 114, 152, 190}));
    const ButtonRow other = imageWindowButtonRow(false);
    EXPECT_FALSE(other.aspectShown);
    EXPECT_EQ(other.save, 0);
    EXPECT_EQ(other.fullScreen, 38);
    EXPECT_EQ(other.print, 76);
    EXPECT_EQ(other.copy, 114);
    EXPECT_EQ(other.drag, 152);
}

TEST(MonitorOrigin, TheMonitorHoldingTheMainWindow) {
    // Primary, one to its right, one to its left listed last.
    const std::vector<Rect> monitors = {
        {0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {-1280, 0, 0, 1024}};
    struct Case {
        Point main;
        Point origin;
    };
    // Monitors are given as left, top, right, bottom, so (1919, 1079) is still inside the primary.
    // (-2000, 10) has no monitor above and left of it and falls back to (0, 0).
    const Case cases[] = {
        {{100, 100}, {0, 0}},
        {{2000, 50}, {1920, 0}},
        {{-600, 10}, {-1280, 0}},
        {{1919, 1079}, {0, 0}},
        // Off every screen: the last monitor above and left of it.
        {{5000, 2000}, {-1280, 0}},
        {{-2000, 10}, {0, 0}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(monitorOrigin(monitors, c.main), c.origin) << c.main.x << ", " << c.main.y;
    // An empty monitor list also gives the origin (0, 0).
    EXPECT_EQ(monitorOrigin({}, {10, 10}), (Point{0, 0}));
}

TEST(PlaceImageWindow, FitsAndCentresOnTheMonitor) {
    // For ratio 0.75 the fitted display is 1122 x 841 and the window is 20 x 110 larger; the x
    // offset is (1920 - 1142) / 2 = 389 from the monitor's left edge.
    const WindowPlacement p = PlaceImageWindow(kScreen, {1920, 0}, 1800.0 / 2400.0);
    EXPECT_EQ(p.display, (Size{1122, 841}));
    EXPECT_EQ(p.window, (Size{1142, 951}));
    EXPECT_EQ(p.position, (Point{1920 + 389, 16}));
}

// A 2400 x 1800 board placed on 1920 x 1080: fitted 1122 x 841, window
// 1142 x 951 stored.
ImageWindowLayout placed(bool squeezed = true) {
    ImageWindowLayout l;
    l.place(kScreen, {0, 0}, 0.75, squeezed);
    return l;
}

// Builds a window size and a client size for a window that is not maximised and is visible,
// matching the two flags that the maximise and hidden tests set explicitly.
WindowState state(int w, int h, int cw, int ch) {
    return {{w, h}, {cw, ch}, false, true};
}

TEST(LayoutDisplay, UserResizeByMask) {
    struct Case {
        const char *name;
        WindowState s;
        int mask;
        Size display;
    };
    // The mask follows which window dimension differs from the stored 1142 x 951. The display
    // comes from the client minus 10 wide and 44 high. For example, for height only, 640 - 44 =
    // 596 high and 596 / 0.75 truncates to 794 wide. Sizes beyond the fitted 1122 x 841 are
    // clamped to it.
    const Case cases[] = {
        {"width only", state(900, 951, 890, 900), 1, {880, 660}},
        {"width beyond the fitted", state(1500, 951, 1490, 900), 1, {1122, 841}},
        {"height only", state(1142, 700, 1130, 640), 2, {794, 596}},
        {"both, client wider than the image", state(1500, 600, 1490, 540), 3, {661, 495}},
        {"both, client taller than the image", state(500, 1000, 490, 940), 3, {480, 360}},
        {"both, beyond the fitted", state(2000, 1200, 1990, 1140), 3, {1122, 841}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ImageWindowLayout l = placed();
        const LayoutResult r = l.notify(WindowTrigger::MoveResizeEnd, c.s);
        EXPECT_EQ(l.resizeMask(), c.mask);
        ASSERT_TRUE(r.ran);
        EXPECT_EQ(r.display.left, 4);
        EXPECT_EQ(r.display.top, 44);
        EXPECT_EQ((Size{r.display.width(), r.display.height()}), c.display);
        const Size window{c.display.width + 20, c.display.height + 110};
        EXPECT_EQ(r.resizeTo, window);
        EXPECT_EQ(l.storedWindow(), window);
        EXPECT_TRUE(l.userResized());
    }
}

TEST(LayoutDisplay, APlainMoveAfterPlacementChangesNothing) {
    ImageWindowLayout l = placed();
    // The window size equals the stored one, so only the position changed and no layout runs.
    const LayoutResult r = l.notify(WindowTrigger::MoveResizeEnd, state(1142, 951, 1130, 880));
    EXPECT_FALSE(r.ran);
    EXPECT_FALSE(r.resizeTo);
    EXPECT_FALSE(l.userResized());
    EXPECT_EQ(r.display.width(), 1122);
}

TEST(LayoutDisplay, ShrinkingBelowTheMinimumSnapsTo130By90) {
    // Both 130 wide and 90 high snap, so the limits are inclusive; the later 131 x 91 case shows
    // that one pixel more on each side does not snap.
    for (const Size w : {Size{120, 400}, Size{130, 400}, Size{400, 90}, Size{100, 50}}) {
        ImageWindowLayout l = placed();
        const LayoutResult r =
            l.notify(WindowTrigger::MoveResizeEnd, {w, {w.width - 10, w.height - 60}, false, true});
        EXPECT_EQ(r.resizeTo, (Size{130, 90})) << w.width << " x " << w.height;
        EXPECT_EQ(l.storedWindow(), (Size{130, 90}));
        EXPECT_EQ(l.display(), (Size{1122, 841})) << "the display is left as it was";
    }
    ImageWindowLayout l = placed();
    EXPECT_FALSE(l.notify(WindowTrigger::MoveResizeEnd, state(131, 91, 121, 31)).resizeTo ==
                 (Size{130, 90}));
}

TEST(LayoutDisplay, MaximiseAndRestore) {
    for (const bool squeezed : {true, false}) {
        SCOPED_TRACE(squeezed);
        ImageWindowLayout l = placed(squeezed);
        const WindowState max{{1920, 1040}, {1910, 960}, true, true};
        const LayoutResult m = l.notify(WindowTrigger::Maximised, max);
        ASSERT_TRUE(m.ran);
        EXPECT_FALSE(m.resizeTo) << "a maximised window keeps its size";
        // Squeezed keeps the fitted height, otherwise the fitted width.
        EXPECT_EQ(l.display(), squeezed ? (Size{1121, 841}) : (Size{1122, 841}));
        EXPECT_TRUE(l.wasMaximised());
        EXPECT_EQ(l.storedWindow(), max.window);

        // Back to the size before: laid out from the client once.
        const LayoutResult r = l.notify(WindowTrigger::Restored, state(1142, 951, 1140, 900));
        ASSERT_TRUE(r.ran);
        EXPECT_FALSE(l.wasMaximised());
        EXPECT_EQ(l.resizeMask(), 3);
        EXPECT_EQ(l.display(), (Size{1122, 841}));
        // Further restore notifications (a resize in progress) do nothing.
        EXPECT_FALSE(l.notify(WindowTrigger::Restored, state(900, 700, 890, 640)).ran);
    }
}

TEST(LayoutDisplay, HiddenWindowKeepsTheFlagButDoesNotLayOut) {
    ImageWindowLayout l = placed();
    // The last flag false marks the window as hidden: the maximised flag is still recorded, but no
    // layout runs.
    EXPECT_FALSE(l.notify(WindowTrigger::Maximised, {{1920, 1040}, {1910, 960}, true, false}).ran);
    EXPECT_TRUE(l.wasMaximised());
    // Showing the form with a window size clears both the maximised and the user-resized flags.
    l.formShow({1142, 951});
    EXPECT_FALSE(l.wasMaximised());
    EXPECT_FALSE(l.userResized());
}

TEST(LayoutDisplay, AspectChangeOfAWideBoard) {
    // 2880 x 1200: 1899 x 791 as it is, 1515 x 841 squeezed to three quarters.
    const double wide = 1200.0 / 2880.0;
    const double squeezed = 1200.0 / (2880.0 * 0.75);
    {
        ImageWindowLayout l;
        EXPECT_EQ(l.place(kScreen, {0, 0}, wide, false).display, (Size{1899, 791}));
        const LayoutResult r = l.changeAspect(true, squeezed, kScreen, state(1919, 901, 1909, 841));
        EXPECT_EQ(l.fitted(), (Size{1515, 841}));
        EXPECT_EQ(l.display(), (Size{1515, 841}));
        EXPECT_EQ(r.resizeTo, (Size{1535, 951}));
        EXPECT_FALSE(l.userResized());
    }
    {
        // After the user made it lower, the height stays and the width follows.
        ImageWindowLayout l;
        l.place(kScreen, {0, 0}, wide, false);
        // Client height 540 - 44 gives 496, and 496 x 2880 / 1200 truncates to a width of 1190.
        l.notify(WindowTrigger::MoveResizeEnd, state(1919, 600, 1909, 540));
        EXPECT_EQ(l.display(), (Size{1190, 496}));
        // The height of 496 is kept and the width becomes 496 x 2160 / 1200 = 892.8, which
        // truncates to 892. The window asked for is that plus 20 x 110, giving 912 x 606.
        const LayoutResult r = l.changeAspect(true, squeezed, kScreen, state(1210, 606, 1200, 546));
        EXPECT_EQ(l.display(), (Size{892, 496}));
        EXPECT_EQ(r.resizeTo, (Size{912, 606}));
        l.changeAspect(false, wide, kScreen, state(912, 606, 902, 546));
        EXPECT_EQ(l.display(), (Size{1190, 496}));
    }
}

} // namespace
} // namespace r57::image
