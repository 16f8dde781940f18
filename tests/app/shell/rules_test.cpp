// The window-free rules of the main window.
#include "shell/main_window_model.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using r57::image::Rgb;

TEST(MainWindowRules, PositionSitsFivePercentFromTheTopRightCorner) {
    struct Case {
        int w, h, left, top;
    };
    for (const Case c : {Case{1920, 1080, 1614, 54}, Case{1024, 768, 763, 38},
                         Case{800, 600, 550, 30}, Case{1366, 768, 1088, 38}}) {
        const auto p = r57::shell::mainWindowPosition(c.w, c.h);
        EXPECT_EQ(p.left, c.left) << c.w << "x" << c.h;
        EXPECT_EQ(p.top, c.top) << c.w << "x" << c.h;
    }
}

TEST(MainWindowRules, OnlyTheTopStripDrags) {
    // Rows 0 to 22 start a drag and row 23 onward do not; 23 is the row where the main window's
    // buttons begin.
    EXPECT_TRUE(r57::shell::backgroundPressStartsDrag(0));
    EXPECT_TRUE(r57::shell::backgroundPressStartsDrag(22));
    EXPECT_FALSE(r57::shell::backgroundPressStartsDrag(23));
    EXPECT_FALSE(r57::shell::backgroundPressStartsDrag(81));
}

TEST(MainWindowRules, MarkColoursByIndex) {
    using r57::shell::markColourForIndex;
    EXPECT_EQ(markColourForIndex(0), (Rgb{255, 255, 255}));
    EXPECT_EQ(markColourForIndex(1), (Rgb{255, 0, 0}));
    EXPECT_EQ(markColourForIndex(2), (Rgb{0, 255, 0}));
    EXPECT_EQ(markColourForIndex(3), (Rgb{0, 0, 255}));
    EXPECT_EQ(markColourForIndex(4), (Rgb{0, 0, 0}));
    // Indexes past the five colours, and negative ones, give an empty result.
    EXPECT_FALSE(markColourForIndex(5));
    EXPECT_FALSE(markColourForIndex(-1));
}

TEST(MainWindowRules, MarkButtonAlternatesOnAndOff) {
    r57::capture::WorkingValues v;
    v.MarkClicksEnabled = true;
    v.MarkColourIndex = 1;
    // MarkPhase starts at its default, so the first toggle asks to show the marks in the colour of
    // index 1 and clears the phase; the second asks to hide them and sets the phase again.
    auto first = r57::shell::toggleMarksState(v);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->show);
    EXPECT_EQ(first->colour, (Rgb{255, 0, 0}));
    EXPECT_FALSE(v.MarkPhase);
    auto second = r57::shell::toggleMarksState(v);
    ASSERT_TRUE(second);
    EXPECT_FALSE(second->show);
    EXPECT_FALSE(v.MarksShown);
    EXPECT_TRUE(v.MarkPhase);
}

TEST(MainWindowRules, IndexOutsideTheColoursNeverShowsButStillFlipsThePhase) {
    r57::capture::WorkingValues v;
    v.MarkClicksEnabled = true;
    v.MarkColourIndex = 5;
    v.MarkColour = Rgb{0, 0, 255};
    for (int click = 0; click < 4; ++click) {
        const bool phaseBefore = v.MarkPhase;
        auto request = r57::shell::toggleMarksState(v);
        ASSERT_TRUE(request);
        EXPECT_FALSE(request->show);
        EXPECT_FALSE(v.MarksShown);
        EXPECT_NE(v.MarkPhase, phaseBefore);
        EXPECT_EQ(v.MarkColour, (Rgb{0, 0, 255})); // the old colour stays
    }
}

TEST(MainWindowRules, MarkClicksDisabledChangeNothing) {
    r57::capture::WorkingValues v;
    v.MarkClicksEnabled = false;
    // With mark clicks off there is no request, and the default phase and shown state stay as they
    // were.
    EXPECT_FALSE(r57::shell::toggleMarksState(v));
    EXPECT_TRUE(v.MarkPhase);
    EXPECT_FALSE(v.MarksShown);
}

} // namespace
