/*
 * Tests for mark detection. Detect runs end to end on synthetic boards drawn with makePaper and
 * drawMarks and then whitened. Its stages are checked on hand-built inputs: detectParams,
 * collectCandidates, filterCandidates, searchQuad, straighten and extend. The found-mark bits and
 * their messages are checked too. Detect is expected to return 0 whenever it runs and −1 on an
 * empty image. When four fitting marks are not found it leaves all-zero corners, and the found
 * bits are independent of whether they are asked for.
 */
#include "image/composition/whiten_board_image.h"
#include "image/detection/detect.h"
#include "image/detection/detect_candidates.h"
#include "image/detection/found_marks.h"

#include "detect_reference.h"
#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace r57::image {
namespace {

using detect::CandidateSlots;
using detect::MarkCandidate;

::testing::AssertionResult cornersNear(const ProjectionCorners &c, int left, int top, int right,
                                       int bottom, int tol) {
    // Corners are expected in the order top-left, top-right, bottom-right, bottom-left, each
    // within tol on both axes.
    const Point want[4] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int i = 0; i < 4; ++i)
        if (std::abs(c.p[static_cast<std::size_t>(i)].x - want[i].x) > tol ||
            std::abs(c.p[static_cast<std::size_t>(i)].y - want[i].y) > tol)
            return ::testing::AssertionFailure()
                   << "corner " << i << " is (" << c.p[static_cast<std::size_t>(i)].x << ", "
                   << c.p[static_cast<std::size_t>(i)].y << "), expected about (" << want[i].x
                   << ", " << want[i].y << ")";
    return ::testing::AssertionSuccess();
}

// A whitened board of w x h with marks around the box (left, top)-(right,
// bottom), drawn as the marker display would for that projected size.
Raster boardWithMarks(int w, int h, int left, int top, int right, int bottom, int cls, int markSize,
                      int ring) {
    Raster board = r57::testing::makePaper(w, h);
    // The inset is 2.2% of the box height, truncated: (775 − 75) x 0.022 = 15.4, giving 15, the
    // inset used in SaysWhichMarksWereFound.
    const int inset = static_cast<int>((bottom - top) * 0.022);
    r57::testing::drawMarks(board, left, top, right, bottom, markSize, ring, cls, inset);
    WhitenBoardImage(board);
    return board;
}

TEST(Detect, FindsTheMarksOfEveryColourClass) {
    for (int cls = 0; cls <= 4; ++cls) {
        SCOPED_TRACE(cls);
        const Raster board = boardWithMarks(1200, 900, 100, 75, 1100, 775, cls, 27, 4);
        ProjectionCorners c;
        // A preset corner shows that Detect overwrites the output rather than adding to it.
        c.p[0] = {5, 5};
        ASSERT_EQ(Detect(board, cls, false, c), 0);
        EXPECT_TRUE(cornersNear(c, 100, 75, 1100, 775, 5));
    }
}

TEST(Detect, FindsMarksOnAFullSizeScanWithHandwriting) {
    Raster board = r57::testing::makePaper(2400, 1800);
    // At 1800 rows the image uses the larger parameters, hence marks of 53 with a ring of 8.
    r57::testing::drawMarks(board, 200, 150, 2200, 1550, 53, 8, 0, 30);
    // Handwriting: long strokes, a filled block and a small mark-sized scribble
    // far from any rectangle of four.
    for (int x = 300; x < 2000; ++x)
        for (int t = 0; t < 4; ++t)
            board.setPixel(x, 700 + (x / 40) % 20 + t, {20, 20, 160});
    for (int y = 900; y < 1000; ++y)
        for (int x = 600; x < 900; ++x)
            board.setPixel(x, y, {10, 10, 10});
    r57::testing::drawMark(board, 1200, 1000, 40, 6, 4);
    WhitenBoardImage(board);
    ProjectionCorners c;
    ASSERT_EQ(Detect(board, kMarkDefault, false, c), 0);
    EXPECT_TRUE(cornersNear(c, 200, 150, 2200, 1550, 3));
    ASSERT_EQ(Detect(board, kMarkRed, false, c), 0);
    EXPECT_TRUE(c.allZero()) << "no red marks on this board";
}

TEST(Detect, SpacingToleranceAndParameterSwitch) {
    struct Case {
        const char *name;
        int height;
        int dx, dy;     // distance of the right and lower marks
        int shiftRowBR; // extra rows for the bottom-right mark
        bool wide;
        bool found;
    };
    // With 1000 rows the wide board expects marks about 800 x 600 apart and other boards five
    // sixths of that. At 1001 rows the expected spacing doubles, so the 700 x 520 marks no longer
    // fit.
    const Case cases[] = {
        {"800 apart, wide board", 1000, 800, 600, 0, true, true},
        {"800 apart, other board", 1000, 800, 600, 0, false, true},
        {"700 apart, other board", 1000, 700, 520, 0, false, true},
        {"700 apart, wide board", 1000, 700, 600, 0, true, false},
        {"700 apart at 1001 rows", 1001, 700, 520, 0, false, false},
        {"bottom-right 119 rows off", 1000, 800, 600, 119, false, true},
        {"bottom-right 125 rows off", 1000, 800, 600, 125, false, false},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        Raster board = r57::testing::makePaper(1000, k.height);
        const int x0 = 50, y0 = 60;
        r57::testing::drawMark(board, x0, y0, 27, 4, 1);
        r57::testing::drawMark(board, x0 + k.dx, y0, 27, 4, 1);
        r57::testing::drawMark(board, x0 + k.dx, y0 + k.dy + k.shiftRowBR, 27, 4, 1);
        r57::testing::drawMark(board, x0, y0 + k.dy, 27, 4, 1);
        WhitenBoardImage(board);
        ProjectionCorners c;
        ASSERT_EQ(Detect(board, kMarkRed, k.wide, c), 0);
        EXPECT_EQ(!c.allZero(), k.found);
    }
}

TEST(Detect, ThreeMarksFindNothing) {
    Raster board = r57::testing::makePaper(1200, 900);
    r57::testing::drawMark(board, 100, 90, 27, 4, 3);
    r57::testing::drawMark(board, 1073, 90, 27, 4, 3);
    r57::testing::drawMark(board, 100, 730, 27, 4, 3);
    WhitenBoardImage(board);
    ProjectionCorners c;
    EXPECT_EQ(Detect(board, kMarkBlue, false, c), 0);
    EXPECT_TRUE(c.allZero());
}

TEST(Detect, SaysWhichMarksWereFound) {
    // Marks at the corners of (100, 75)-(1100, 775), as drawMarks places them.
    const int size = 27, inset = 15;
    const Point marks[4] = {{100, 75 + inset},
                            {1100 - size, 75 + inset},
                            {1100 - size, 775 - size - inset},
                            {100, 775 - size - inset}};
    struct Case {
        unsigned drawn;
        unsigned found;
    };
    const Case cases[] = {
        {kFoundAllMarks, kFoundAllMarks},
        {kFoundAllMarks & ~kFoundTopLeft, kFoundAllMarks & ~kFoundTopLeft},
        {kFoundAllMarks & ~kFoundTopRight, kFoundAllMarks & ~kFoundTopRight},
        {kFoundAllMarks & ~kFoundBottomRight, kFoundAllMarks & ~kFoundBottomRight},
        {kFoundAllMarks & ~kFoundBottomLeft, kFoundAllMarks & ~kFoundBottomLeft},
        {kFoundTopLeft | kFoundBottomRight, kFoundTopLeft | kFoundBottomRight},
        {kFoundTopRight | kFoundTopLeft, kFoundTopRight | kFoundTopLeft},
        {kFoundBottomRight, kFoundBottomRight},
        {0, 0},
    };
    for (int cls : {kMarkRed, kMarkDefault}) {
        for (const Case &k : cases) {
            SCOPED_TRACE(::testing::Message() << "class " << cls << ", drawn " << k.drawn);
            Raster board = r57::testing::makePaper(1200, 900);
            for (unsigned i = 0; i < 4; ++i)
                if (k.drawn & (1u << i))
                    r57::testing::drawMark(board, marks[i].x, marks[i].y, size, 4, cls);
            WhitenBoardImage(board);
            ProjectionCorners plain, c;
            // 99 is no valid bit mask, so the check shows Detect always writes found.
            unsigned found = 99;
            ASSERT_EQ(Detect(board, cls, false, c, &found), 0);
            EXPECT_EQ(found, k.found);
            ASSERT_EQ(Detect(board, cls, false, plain), 0);
            EXPECT_EQ(c, plain) << "the corners do not depend on the question";
            EXPECT_EQ(c.allZero(), k.found != kFoundAllMarks);
        }
    }
    unsigned found = 99;
    ProjectionCorners c;
    // Even on an empty image, when Detect returns −1, found is set to 0.
    EXPECT_EQ(Detect(Raster{}, 0, false, c, &found), -1);
    EXPECT_EQ(found, 0u);
}

TEST(FoundMarks, NamesAndSentenceOfTheMissingMarks) {
    struct Case {
        unsigned found;
        std::vector<std::string_view> names;
        const char *sentence;
    };
    // Names follow corner order. The sentence capitalises the first, joins the last with "and",
    // uses "mark" or "marks" by count, and turns all four missing into "No marks found". With none
    // missing it is empty.
    const Case cases[] = {
        {kFoundAllMarks, {}, ""},
        {kFoundAllMarks & ~kFoundTopRight,
         {"top-right"},
         "Top right mark not found: the default area is shown; drag the handles to fit"},
        {kFoundTopRight | kFoundBottomLeft,
         {"top-left", "bottom-right"},
         "Top left and bottom right marks not found: the default area is shown; drag the "
         "handles to fit"},
        {kFoundTopRight,
         {"top-left", "bottom-right", "bottom-left"},
         "Top left, bottom right and bottom left marks not found: the default area is shown; "
         "drag the handles to fit"},
        {0,
         {"top-left", "top-right", "bottom-right", "bottom-left"},
         "No marks found: the default area is shown; drag the handles to fit"},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(missingMarkNames(k.found), k.names) << k.found;
        EXPECT_EQ(missingMarksSentence(k.found), k.sentence);
    }
}

TEST(Detect, EmptyImageDoesNotRun) {
    ProjectionCorners c;
    // Detect is expected to zero the corners even when it returns −1.
    c.p[2] = {4, 4};
    EXPECT_EQ(Detect(Raster{}, 0, false, c), -1);
    EXPECT_TRUE(c.allZero());
}

TEST(DetectParams, SwitchAt1000RowsAndFiveSixthsForOtherBoards) {
    using detect::detectParams;
    // At 1000 rows the tolerances are a fifth of the spacings (160 of 800, 120 of 600). Above 1000
    // rows gaps, sizes and spacing double.
    const auto s = detectParams(1000, true);
    EXPECT_EQ(s.wideGap, 45);
    EXPECT_EQ(s.narrowGap, 5);
    EXPECT_EQ(s.minSize, 10);
    EXPECT_EQ(s.maxSize, 40);
    EXPECT_EQ(s.horizontalSpacing, 800);
    EXPECT_EQ(s.verticalSpacing, 600);
    EXPECT_EQ(s.columnTolerance, 160);
    EXPECT_EQ(s.rowTolerance, 120);
    const auto l = detectParams(1001, true);
    EXPECT_EQ(l.wideGap, 90);
    EXPECT_EQ(l.minSize, 20);
    EXPECT_EQ(l.maxSize, 80);
    EXPECT_EQ(l.horizontalSpacing, 1600);
    EXPECT_EQ(l.rowTolerance, 240);
    // Other boards take five sixths of the spacing, truncated: 800 gives 666, 1600 gives 1333, and
    // 600 gives 500.
    EXPECT_EQ(detectParams(1000, false).horizontalSpacing, 666);
    EXPECT_EQ(detectParams(1000, false).verticalSpacing, 500);
    EXPECT_EQ(detectParams(1001, false).horizontalSpacing, 1333);
    EXPECT_EQ(detectParams(1001, false).verticalSpacing, 1000);
}

TEST(DetectCandidates, RunsMergeOnlyFromTheRowAboveAndOncePerRow) {
    // Row 0: a run from column 0 (start -1); row 1: two runs under it.
    test::ByteMask k{40, 3, std::vector<std::uint8_t>(120)};
    for (int x = 0; x < 12; ++x)
        k.at(x, 0) = 1;
    for (int x = 0; x < 12; ++x)
        k.at(x, 1) = 1;
    for (int x = 13; x < 25; ++x)
        k.at(x, 1) = 1;
    for (int x = 28; x < 40; ++x)
        k.at(x, 2) = 1; // open at the row's end: ignored
    const auto params = detect::detectParams(100, true);
    const CandidateSlots slots =
        detect::collectCandidates(detect::RunMask::fromBytes(k.m, k.w, k.h), params);
    // The fields read left − 1, right, top, bottom, width: a run from column 0 stores −1. The
    // first row-1 run extends slot 0's bottom to 1, while the second row-1 run opens slot 1 with
    // left 13 − 1 = 12.
    EXPECT_EQ(slots[0], (MarkCandidate{-1, 12, 0, 1, 12}));
    EXPECT_EQ(slots[1], (MarkCandidate{12, 25, 1, 1, 12}));
    EXPECT_FALSE(slots[2].used());
}

TEST(DetectCandidates, AtMostOneHundredSlots) {
    // Rows 0, 2 and 4 hold 30 runs each and row 6 holds 11, which makes 101. Run 100, the one at
    // index 99, starts in row 6. The 101st run and the row-9 run find no slot.
    test::ByteMask k{30 * 12, 10, std::vector<std::uint8_t>(30 * 12 * 10)};
    // 101 separate runs of 10, one per row band and column band.
    int n = 0;
    for (int y = 0; y < 10 && n < 101; y += 2)
        for (int b = 0; b < 30 && n < 101; ++b, ++n)
            for (int x = 0; x < 10; ++x)
                k.at(b * 12 + 1 + x, y) = 1;
    for (int x = 0; x < 10; ++x)
        k.at(1 + x, 9) = 1;
    const CandidateSlots slots = detect::collectCandidates(
        detect::RunMask::fromBytes(k.m, k.w, k.h), detect::detectParams(100, true));
    for (const MarkCandidate &c : slots)
        EXPECT_TRUE(c.used());
    EXPECT_EQ(slots[99].top, 6); // the 100th run; the rest are dropped
}

TEST(DetectCandidates, ShapeFilterRatioBounds) {
    struct Case {
        int width, height;
        bool kept;
    };
    // With sizes 10 to 40 inclusive, 9 and 41 fail, and so do a height of 0 and 12 x 9. The
    // width-to-height limits lie between 20/40 and 24/40 and between 39/28 and 40/28.
    const Case cases[] = {{20, 40, false}, {24, 40, true}, {39, 28, true}, {40, 28, false},
                          {9, 10, false},  {10, 10, true}, {40, 40, true}, {41, 40, false},
                          {12, 9, false},  {20, 0, false}};
    for (const Case &k : cases) {
        CandidateSlots slots{};
        slots[0] = {100, 100 + k.width + 1, 50, 50 + k.height, k.width};
        detect::filterCandidates(slots, detect::detectParams(1000, true));
        EXPECT_EQ(slots[0].used(), k.kept) << k.width << "x" << k.height;
    }
}

MarkCandidate cand(int left, int top, int size = 20) {
    // right is left + size + 1, matching the slot layout collectCandidates produces.
    return {left, left + size + 1, top, top + size, size};
}

TEST(DetectSearch, EqualScoresKeepTheFirstCombination) {
    const auto params = detect::detectParams(1000, true);
    for (bool upperFirst : {true, false}) {
        CandidateSlots s{};
        s[0] = cand(100, 100);
        // Both top-right candidates are 2 rows off the top-left, so they score equally and the one
        // in the earlier slot wins.
        s[1] = cand(1000, upperFirst ? 98 : 102);
        s[2] = cand(1000, upperFirst ? 102 : 98);
        s[3] = cand(1000, 800);
        s[4] = cand(100, 800);
        ProjectionCorners c;
        ASSERT_TRUE(detect::searchQuad(s, params, c));
        EXPECT_EQ(c.p[1].y, upperFirst ? 98 : 102);
        EXPECT_EQ(c.p[0], (Point{100, 100}));
        // The bottom-right corner is (right, bottom) = (1000 + 20 + 1, 800 + 20); the other
        // corners use left and top.
        EXPECT_EQ(c.p[2], (Point{1021, 820}));
        EXPECT_EQ(c.p[3], (Point{100, 820}));
    }
}

TEST(DetectSearch, ScoresAtMostOneHundredCombinations) {
    const auto params = detect::detectParams(1000, true);
    for (int topRight : {10, 11}) {
        CandidateSlots s{};
        std::size_t n = 0;
        s[n++] = cand(100, 100);
        // Top-right candidates get better down the slots; the best is the last.
        for (int t = 0; t < topRight; ++t)
            s[n++] = cand(1000, t + 1 == topRight ? 100 : 150 - t);
        for (int b = 0; b < 10; ++b)
            s[n++] = cand(1000 + b, 800);
        s[n++] = cand(100, 800);
        ProjectionCorners c;
        ASSERT_TRUE(detect::searchQuad(s, params, c));
        // 10 x 10 combinations are scored; an 11th top-right is never reached.
        EXPECT_EQ(c.p[1].y, topRight == 10 ? 100 : 141) << topRight;
    }
}

TEST(DetectSearch, NoQualifyingCombination) {
    CandidateSlots s{};
    // Only three candidates, so no four-corner combination exists.
    s[0] = cand(100, 100);
    s[1] = cand(1000, 100);
    s[2] = cand(1000, 800);
    ProjectionCorners c;
    EXPECT_FALSE(detect::searchQuad(s, detect::detectParams(1000, true), c));
}

TEST(DetectGeometry, StraighteningSquaresOnlyNearlyParallelAreas) {
    struct Case {
        ProjectionCorners in;
        ProjectionCorners out;
    };
    // Width 1000 and height 700: dx = 20, dy = 14.
    const Case cases[] = {
        {{{Point{105, 100}, Point{1105, 110}, Point{1100, 800}, Point{100, 805}}},
         {{Point{100, 100}, Point{1105, 100}, Point{1105, 800}, Point{100, 800}}}},
        {{{Point{120, 100}, Point{1120, 100}, Point{1100, 800}, Point{100, 800}}},
         {{Point{120, 100}, Point{1120, 100}, Point{1100, 800}, Point{100, 800}}}},
        {{{Point{100, 100}, Point{1100, 114}, Point{1100, 800}, Point{100, 800}}},
         {{Point{100, 100}, Point{1100, 114}, Point{1100, 800}, Point{100, 800}}}},
    };
    for (const Case &k : cases) {
        ProjectionCorners c = k.in;
        detect::straighten(c);
        EXPECT_EQ(c, k.out);
    }
}

TEST(DetectGeometry, ExtensionUsesMovedTopCornersAndTruncatesTowardZero) {
    ProjectionCorners c{{Point{100, 100}, Point{1100, 100}, Point{1100, 800}, Point{100, 800}}};
    detect::extend(c);
    // The box height 700 gives 700 x 0.022 = 15.4, so top 100 becomes 84. The bottom uses the
    // height from the moved top: 800 + 0.022 x 716 = 815.75, truncated to 815.
    EXPECT_EQ(c, (ProjectionCorners{
                     {Point{100, 84}, Point{1100, 84}, Point{1100, 815}, Point{100, 815}}}));
    ProjectionCorners n{{Point{-1, 5}, Point{900, 5}, Point{900, 500}, Point{-1, 500}}};
    detect::extend(n);
    EXPECT_EQ(n.p[0].y, -5);  // 5 - 0.022 x 495 = -5.89
    EXPECT_EQ(n.p[3].y, 511); // 500 + 0.022 x 505 = 511.11
}

} // namespace
} // namespace r57::image
