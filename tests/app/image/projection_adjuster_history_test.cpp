// The projection adjuster's history (undo, redo), keys, magnifier and the
// sizes it hands to the warp.
#include "image/geometry/warp_to_quad.h"
#include "image/window_model/projection_adjuster.h"

#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "projection_adjuster_fixture.h"

namespace r57::image {
namespace {

using namespace test_adjuster;

// Snapshot 0 is the shown starting state and snapshots 1 to 3 follow each accepted gesture; undo
// and redo must land on these exactly.
TEST(ProjectionAdjuster, UndoAndRedoGiveTheExactStatesBack) {
    ProjectionAdjuster a = shownAdjuster();
    std::vector<ProjectionCorners> corners{a.corners()};
    std::vector<Point> positions{a.projectionPosition()};
    // Captures by reference so each call records the adjuster's state at that moment.
    auto keep = [&] {
        corners.push_back(a.corners());
        positions.push_back(a.projectionPosition());
    };
    // Outwards, so that the move below still presses inside the quadrilateral.
    ASSERT_EQ(drag(a, kHandleTopLeft, {60, 170}).last().outcome, AdjustOutcome::Reshaped);
    keep();
    ASSERT_EQ(drag(a, kHandwritingLayer, {300, 400}).last().outcome, AdjustOutcome::Moved);
    keep();
    // The target x is read from the current top-right corner, so the right edge ends 40 pixels
    // further out wherever the move left it.
    ASSERT_EQ(drag(a, kHandleRight, {a.corners().p[1].x + 40, 350}).last().outcome,
              AdjustOutcome::Reshaped);
    keep();
    // Undo: the move comes back without a warp, the reshapes with one.
    const bool warps[] = {true, false, true};
    for (int i = 3; i >= 1; --i) {
        SCOPED_TRACE(i);
        const AdjustResult r = a.undo();
        EXPECT_EQ(r.outcome, AdjustOutcome::Restored);
        // Undo number i reverses gesture i, so warps[i - 1] is true for the two reshapes and false
        // for the move between them.
        EXPECT_EQ(r.reshape.has_value(), warps[i - 1]);
        EXPECT_EQ(a.corners(), corners[static_cast<std::size_t>(i - 1)]);
        EXPECT_EQ(a.projectionPosition(), positions[static_cast<std::size_t>(i - 1)]);
        if (r.reshape) {
            // A restored reshape hands the warp the restored corners relative to their bounding
            // origin, the same form a drag's reshape uses.
            EXPECT_EQ(r.reshape->quad, toRelativeQuad(a.corners()).p);
        }
    }
    EXPECT_FALSE(a.canUndo());
    EXPECT_EQ(a.undo().outcome, AdjustOutcome::None);
    // Redo replays the gestures in their order, so redo number i reaches snapshot i.
    for (std::size_t i = 1; i <= 3; ++i) {
        a.redo();
        EXPECT_EQ(a.corners(), corners[i]);
        EXPECT_EQ(a.projectionPosition(), positions[i]);
    }
    EXPECT_FALSE(a.canRedo());

    // Reset goes back to the composition's area, and can be undone too.
    const AdjustResult r = a.resetToDetected();
    ASSERT_TRUE(r.reshape);
    EXPECT_EQ(r.reshape->quad, kRect);
    EXPECT_EQ(r.reshape->position, (Point{100, 200}));
    EXPECT_EQ(a.corners(), kStart);
    // Resetting when already at the detected area reports None and adds no step: the single undo
    // below lands on snapshot 3, not on the reset state.
    EXPECT_EQ(a.resetToDetected().outcome, AdjustOutcome::None);
    a.undo();
    EXPECT_EQ(a.corners(), corners[3]);
    // A new change drops what could be redone.
    a.undo();
    // After the second undo two steps could be redone; the new move drops both.
    drag(a, kHandwritingLayer, {320, 420});
    EXPECT_FALSE(a.canRedo());
}

// Nudges pass through the same checks as drags, and nothing happens unless a shown handle is
// selected.
TEST(ProjectionAdjuster, ArrowKeysNudgeTheSelectedHandleUnderTheDragRules) {
    ProjectionAdjuster a = shownAdjuster();
    EXPECT_EQ(a.nudge(1, 0).outcome, AdjustOutcome::None) << "nothing selected yet";
    // Selecting by a click on the handle changes nothing by itself.
    drag(a, kHandleTopLeft, {100, 200});
    EXPECT_EQ(a.selectedHandle(), kHandleTopLeft);
    AdjustResult r = a.nudge(1, 0);
    EXPECT_EQ(r.outcome, AdjustOutcome::Reshaped);
    EXPECT_EQ(a.corners().p[0], (Point{101, 200}));
    // The reported position is the corners' bounding origin: x 100 still comes from the
    // bottom-left corner and y 200 from the top-right, though the top-left is now at (101, 210).
    EXPECT_EQ(a.nudge(0, 10).reshape->position, (Point{100, 200}));
    EXPECT_EQ(a.corners().p[0], (Point{101, 210}));
    // The move limit still holds (a fifth of the 290-pixel left edge is 58).
    EXPECT_EQ(a.nudge(0, 59).outcome, AdjustOutcome::MoveLimit);

    // An edge handle puts its edge at the pointer's coordinate, so releasing at y 500 leaves the
    // bottom edge where it is and only selects the handle.
    drag(a, kHandleBottom, a.corners().p[2]);
    EXPECT_EQ(a.selectedHandle(), kHandleBottom);
    EXPECT_EQ(a.nudge(1, 0).outcome, AdjustOutcome::None) << "an edge moves across only";
    r = a.nudge(0, 10);
    ASSERT_EQ(r.outcome, AdjustOutcome::Reshaped);
    EXPECT_EQ(a.corners().p[2].y, 510);
    EXPECT_EQ(a.corners().p[3].y, 510);
    EXPECT_EQ(a.nudge(0, 80).outcome, AdjustOutcome::SizeLimit); // 390 > 375
    // Undo reverses only the accepted 10-pixel nudge; the refused one left no step.
    a.undo();
    EXPECT_EQ(a.corners().p[2].y, 500);

    // Hidden handles take no keys.
    const DisplayMapping m = mapping();
    // A right-button click inside the projection hides the handles, and a nudge then reports None.
    a.press(kHandwritingLayer, MouseButton::Right, 300, 300, m);
    a.release(MouseButton::Right, 300, 300, m);
    EXPECT_EQ(a.nudge(0, 1).outcome, AdjustOutcome::None);
}

TEST(ProjectionAdjuster, MagnifierFollowsAHandleDragInsideTheImage) {
    ProjectionAdjuster a = shownAdjuster();
    const DisplayMapping m = mapping();
    EXPECT_FALSE(a.magnifierSource());
    a.press(kHandleTopLeft, MouseButton::Left, 105, 205, m);
    a.move(130, 215, m);
    ASSERT_TRUE(a.magnifierSource());
    // The region is a 40 x 40 square centred on the pointer: 130 - 20 = 110 and 215 - 20 = 195.
    EXPECT_EQ(a.magnifierSource()->left, 110);
    EXPECT_EQ(a.magnifierSource()->top, 195);
    EXPECT_EQ(a.magnifierSource()->width(), 40);
    EXPECT_EQ(a.magnifierSource()->height(), 40);
    a.move(3, 895, m);
    // Near the lower-left corner the square is pushed back inside: 3 - 20 would be -17, so left is
    // 0, and 895 + 20 would pass 900, so top is 900 - 40 = 860.
    EXPECT_EQ(a.magnifierSource()->left, 0);
    EXPECT_EQ(a.magnifierSource()->top, 860);
    a.release(MouseButton::Left, 3, 895, m);
    EXPECT_FALSE(a.magnifierSource());
    a.press(kHandwritingLayer, MouseButton::Left, 300, 300, m);
    a.move(310, 300, m);
    EXPECT_FALSE(a.magnifierSource()) << "not while the layer is moved";
}

TEST(ProjectionAdjuster, ReshapeSizeIsTheSizeTheWarpGives) {
    ProjectionAdjuster a = shownAdjuster();
    // Moving the top-right corner from (500, 200) to (560, 170) gives corners spanning x 100 to
    // 560 and y 170 to 500, a 460 x 330 box with origin (100, 170).
    const AdjustResult r = drag(a, kHandleTopRight, {560, 170}).last();
    ASSERT_TRUE(r.reshape);
    const Raster warped = WarpToQuad(r57::testing::makePattern(64, 48), r.reshape->quad);
    // The 64 x 48 source shows that the warp's output size follows the quad, not the source, and
    // must match what the adjuster reports.
    EXPECT_EQ((Size{warped.width(), warped.height()}), r.reshape->size);
    EXPECT_EQ(r.reshape->size, (Size{460, 330}));
    EXPECT_EQ(r.reshape->position, (Point{100, 170}));
}

TEST(ProjectionAdjuster, LeavingTheDisplayEndsTheDrag) {
    ProjectionAdjuster a = shownAdjuster();
    const DisplayMapping m = mapping();
    // The point (105, 490) lies on the bottom-left handle, whose square starts at (100, 482).
    a.press(kHandleBottomLeft, MouseButton::Left, 105, 490, m);
    a.move(60, 520, m);
    // Leaving mid-reshape cancels it and drops the drag, so the later release has nothing to
    // finish.
    EXPECT_EQ(a.leave().outcome, AdjustOutcome::Cancelled);
    EXPECT_FALSE(a.dragging());
    EXPECT_EQ(a.cursor(), Cursor::Default);
    EXPECT_EQ(a.release(MouseButton::Left, 60, 520, m).outcome, AdjustOutcome::None);
    EXPECT_EQ(a.corners(), kStart);
    // A move that the pointer ends outside still counts (and can be undone).
    a.press(kHandwritingLayer, MouseButton::Left, 300, 300, m);
    a.move(320, 310, m);
    a.leave();
    // A layer move keeps its last shift of (20, 10) when the pointer leaves, unlike a reshape.
    EXPECT_EQ(a.projectionPosition(), (Point{120, 210}));
    a.undo();
    EXPECT_EQ(a.projectionPosition(), (Point{100, 200}));
}

} // namespace
} // namespace r57::image
