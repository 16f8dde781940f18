/*
 * Checks how the projection adjuster lays out its eight handles, builds its setup from a
 * composition and answers presses, moves, releases and clicks. Most cases start from
 * shownAdjuster, drive one gesture through drag, then compare the last result's outcome, the
 * corners, the layer position and whether a step can be undone. The limits under test are a fifth
 * of the adjacent edges for a corner move, a quarter of the size for an edge drag, a fifth of the
 * screenshot for skew, the strips for a layer move and the image for both. Refused or unchanged
 * gestures must leave kStart in place and add no history.
 */
#include "image/geometry/warp_to_quad.h"
#include "image/window_model/projection_adjuster.h"

#include "projection_adjuster_fixture.h"
#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace r57::image {
namespace {

using namespace test_adjuster;

// Handle points are the top-left of 18-pixel squares kept inside the quad, which is why drag aims
// at point plus 9: the top-right one sits at 500 - 18 = 482, the top edge's at its centre 300 - 9
// = 291, and the side ones at 350 - 9 = 341.
TEST(ProjectionHandles, LaidOutAroundTheProjection) {
    ProjectionAdjuster a;
    a.layOut(setup());
    // Laying out alone leaves the handles hidden; a press inside the projection is what shows
    // them.
    EXPECT_FALSE(a.handlesShown());
    EXPECT_EQ(a.corners(), kStart);
    const HandleSet &h = a.handles();
    EXPECT_EQ(h.at(kHandleTopLeft), (Point{100, 200}));
    EXPECT_EQ(h.at(kHandleTopRight), (Point{482, 200}));
    EXPECT_EQ(h.at(kHandleBottomRight), (Point{482, 482}));
    EXPECT_EQ(h.at(kHandleBottomLeft), (Point{100, 482}));
    EXPECT_EQ(h.at(kHandleTop), (Point{291, 200}));
    EXPECT_EQ(h.at(kHandleRight), (Point{482, 341}));
    EXPECT_EQ(h.at(kHandleBottom), (Point{291, 482}));
    EXPECT_EQ(h.at(kHandleLeft), (Point{100, 341}));
}

TEST(ProjectionHandles, SetUpFromAComposition) {
    Composition c;
    c.projection = Raster(300, 200);
    c.projectionPosition = {40, 150};
    c.quad.p = {Point{10, 0}, Point{300, 5}, Point{290, 200}, Point{0, 190}};
    c.header = Raster(1200, 100);
    c.footer = Raster(1200, 50);
    c.base = std::make_shared<const Raster>(1200, 1000);
    // Strip heights come from the header and footer rasters and the image size from the base,
    // while the screenshot size is passed alongside.
    const AdjusterSetup s = adjusterSetup(c, {800, 600});
    EXPECT_EQ(s.headerHeight, 100);
    EXPECT_EQ(s.footerHeight, 50);
    EXPECT_EQ(s.image, (Size{1200, 1000}));
    ProjectionAdjuster a;
    a.layOut(s);
    // Corners are the position plus the quad's points, for example (40 + 10, 150 + 0) = (50, 150)
    // and (40 + 300, 150 + 5) = (340, 155).
    EXPECT_EQ(a.corners(), cornersOf({50, 150}, {340, 155}, {330, 350}, {40, 340}));
    EXPECT_EQ(a.projectionPosition(), (Point{40, 150}));
    // The size reference is the projection raster's own 300 x 200, not the quad's 300 x 200
    // bounding box by coincidence of numbers.
    EXPECT_EQ(a.sizeReference(), (Size{300, 200}));
}

// Each axis is held to its own fifth, 80 pixels sideways and 60 up or down, so the bottom-right
// corner may go 80 left and 60 down in one drag while 81 or 61 is refused.
TEST(ProjectionAdjuster, CornerMoveLimitIsAFifthOfTheAdjacentEdges) {
    // Top and bottom edges 400 long (limit 80), left and right 300 (limit 60).
    struct Case {
        int layer;
        Point to;
        AdjustOutcome outcome;
    };
    // The last case moves 154 pixels down, past the 60-pixel limit as well, yet reports
    // Implausible, so the skew check is made before the move limit.
    const Case cases[] = {
        {kHandleTopLeft, {180, 200}, AdjustOutcome::Reshaped},
        {kHandleTopLeft, {181, 200}, AdjustOutcome::MoveLimit},
        {kHandleTopLeft, {100, 140}, AdjustOutcome::Reshaped},
        {kHandleTopLeft, {100, 139}, AdjustOutcome::MoveLimit},
        {kHandleTopRight, {580, 200}, AdjustOutcome::Reshaped},
        {kHandleTopRight, {581, 200}, AdjustOutcome::MoveLimit},
        {kHandleBottomRight, {420, 560}, AdjustOutcome::Reshaped},
        {kHandleBottomRight, {419, 560}, AdjustOutcome::MoveLimit},
        {kHandleBottomLeft, {100, 439}, AdjustOutcome::MoveLimit},
        {kHandleBottomLeft, {40, 440}, AdjustOutcome::Reshaped},
        // Skewed past a fifth of the screenshot's height (153.6): implausible.
        {kHandleTopLeft, {100, 354}, AdjustOutcome::Implausible},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "handle " << c.layer << " to " << c.to.x << ", " << c.to.y);
        ProjectionAdjuster a = shownAdjuster();
        const Gesture g = drag(a, c.layer, c.to);
        EXPECT_EQ(g.last().outcome, c.outcome);
        // Only an accepted drag moves the dragged corner to the pointer; every other outcome must
        // leave all four corners at kStart.
        ProjectionCorners want = kStart;
        if (c.outcome == AdjustOutcome::Reshaped) {
            want.p[static_cast<std::size_t>(cornerOfHandle(c.layer))] = c.to;
            ASSERT_TRUE(g.last().reshape);
            // The reshape's quad is the new corners relative to their bounding origin, and that
            // origin becomes the layer position.
            EXPECT_EQ(g.last().reshape->quad, toRelativeQuad(want).p);
            EXPECT_EQ(g.last().reshape->position, a.projectionPosition());
            EXPECT_EQ(a.projectionPosition(), toRelativeQuad(want).origin);
        }
        // Only the release carries a reshape, so an accepted gesture has exactly one among its
        // four results and the moves before it have none.
        EXPECT_EQ(g.reshapes(), c.outcome == AdjustOutcome::Reshaped ? 1 : 0);
        EXPECT_EQ(a.corners(), want);
        // After the release no outline is left and the cursor is back to default, whatever the
        // outcome.
        EXPECT_FALSE(a.rubberBand());
        EXPECT_EQ(a.cursor(), Cursor::Default);
    }
}

// An edge goes to the pointer's coordinate and the size across it must stay within 0.75 to 1.25 of
// the start: the top edge at 125 gives 500 - 125 = 375, at 122 it gives 378.
TEST(ProjectionAdjuster, EdgeDragsStayWithinAQuarterOfTheSizeAfterComposition) {
    // Height 300 after composition: 225..375; width 400: 300..500.
    struct Case {
        int layer;
        Point to;
        double scale;
        AdjustOutcome outcome;
    };
    const Case cases[] = {
        {kHandleTop, {300, 125}, 1.0, AdjustOutcome::Reshaped},  // 1.25
        {kHandleTop, {300, 122}, 1.0, AdjustOutcome::SizeLimit}, // 1.26
        {kHandleTop, {300, 275}, 1.0, AdjustOutcome::Reshaped},  // 0.75
        {kHandleTop, {300, 276}, 1.0, AdjustOutcome::SizeLimit},
        {kHandleBottom, {300, 575}, 1.0, AdjustOutcome::Reshaped},
        {kHandleBottom, {300, 578}, 1.0, AdjustOutcome::SizeLimit},
        {kHandleRight, {600, 350}, 1.0, AdjustOutcome::Reshaped},
        {kHandleRight, {604, 350}, 1.0, AdjustOutcome::SizeLimit},
        {kHandleLeft, {200, 350}, 1.0, AdjustOutcome::Reshaped},
        {kHandleLeft, {201, 350}, 1.0, AdjustOutcome::SizeLimit},
        // At half scale the outline is measured on screen: 250 - 63 = 187
        // screen pixels are 374 image pixels, 250 - 62 = 188 are 376.
        {kHandleTop, {300, 126}, 0.5, AdjustOutcome::Reshaped},
        {kHandleTop, {300, 124}, 0.5, AdjustOutcome::SizeLimit},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(::testing::Message() << "handle " << c.layer << " to " << c.to.x << ", "
                                          << c.to.y << " at scale " << c.scale);
        ProjectionAdjuster a = shownAdjuster();
        const Gesture g = drag(a, c.layer, c.to, c.scale);
        EXPECT_EQ(g.last().outcome, c.outcome);
        EXPECT_EQ(g.reshapes(), c.outcome == AdjustOutcome::Reshaped ? 1 : 0);
        // A refused edge drag leaves every corner at kStart, and there is nothing further to
        // check.
        if (c.outcome != AdjustOutcome::Reshaped) {
            EXPECT_EQ(a.corners(), kStart);
            continue;
        }
        const ProjectionCorners k = a.corners();
        switch (c.layer) {
        // The top edge moves both top corners and the layer's top with them.
        case kHandleTop:
            EXPECT_EQ(k.p[0].y, c.to.y);
            EXPECT_EQ(k.p[1].y, c.to.y);
            EXPECT_EQ(a.projectionPosition().y, c.to.y) << "the layer follows its top";
            break;
        case kHandleBottom:
            EXPECT_EQ(k.p[2].y, c.to.y);
            // The bottom edge moves neither corner that sets the origin, so the position stays.
            EXPECT_EQ(a.projectionPosition(), (Point{100, 200}));
            break;
        case kHandleRight:
            EXPECT_EQ(k.p[1].x, c.to.x);
            break;
        // The remaining case is the left edge, which moves both left corners and the layer's x.
        default:
            EXPECT_EQ(k.p[0].x, c.to.x);
            EXPECT_EQ(k.p[3].x, c.to.x);
            EXPECT_EQ(a.projectionPosition().x, c.to.x);
            break;
        }
        // The edge handles across the drag are centred on their new edges.
        const HandleSet &h = a.handles();
        // Handle point plus 9 is the handle's centre; doubling it avoids halving the corner sum,
        // and the 1-pixel slack absorbs the rounding when that sum is odd.
        EXPECT_LE(std::abs(2 * (h.at(kHandleLeft).y + 9) - (k.p[0].y + k.p[3].y)), 1);
        EXPECT_LE(std::abs(2 * (h.at(kHandleRight).y + 9) - (k.p[1].y + k.p[2].y)), 1);
        EXPECT_LE(std::abs(2 * (h.at(kHandleTop).x + 9) - (k.p[0].x + k.p[1].x)), 1);
        EXPECT_LE(std::abs(2 * (h.at(kHandleBottom).x + 9) - (k.p[3].x + k.p[2].x)), 1);
        // The size handed to the warp equals the adjuster's own projection size after the drag.
        EXPECT_EQ(g.last().reshape->size, a.projectionSize());
    }
}

// A release counts as no change when a corner lands in the same screen pixel or an edge ends
// within 2 screen pixels: at scale 0.5 the right edge at 496 is screen 248, 2 from 250, while 494
// is 247, 3 away.
TEST(ProjectionAdjuster, ReleasesWithoutChangeDoNotReshape) {
    struct Case {
        const char *name;
        int layer;
        Point to;
        double scale;
        AdjustOutcome outcome;
    };
    // The header-strip case presses inside the projection on the header layer, which moves
    // nothing, so its release reports NoChange as well.
    const Case cases[] = {
        {"corner back at its place", kHandleBottomRight, {500, 500}, 1.0, AdjustOutcome::NoChange},
        {"corner in the same screen pixel",
         kHandleTopLeft,
         {101, 201},
         0.5,
         AdjustOutcome::NoChange},
        {"corner one screen pixel off", kHandleTopLeft, {102, 200}, 0.5, AdjustOutcome::Reshaped},
        {"top edge 2 screen pixels off", kHandleTop, {300, 198}, 1.0, AdjustOutcome::NoChange},
        {"top edge 3 screen pixels off", kHandleTop, {300, 197}, 1.0, AdjustOutcome::Reshaped},
        {"right edge 2 screen pixels in", kHandleRight, {496, 350}, 0.5, AdjustOutcome::NoChange},
        {"right edge 3 screen pixels in", kHandleRight, {494, 350}, 0.5, AdjustOutcome::Reshaped},
        {"header strip over the projection",
         kHeaderLayer,
         {250, 250},
         1.0,
         AdjustOutcome::NoChange},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectionAdjuster a = shownAdjuster();
        const Gesture g = drag(a, c.layer, c.to, c.scale);
        EXPECT_EQ(g.last().outcome, c.outcome);
        EXPECT_EQ(g.reshapes(), c.outcome == AdjustOutcome::Reshaped ? 1 : 0);
        // No change also means no history step.
        if (c.outcome == AdjustOutcome::NoChange) {
            EXPECT_EQ(a.corners(), kStart);
            EXPECT_FALSE(a.canUndo());
        }
    }
}

// A press and release at one point on any handle only selects it; the uneven 0.47 scale checks
// that image and screen pixels that don't line up still compare as unchanged.
TEST(ProjectionAdjuster, AClickOnAHandleChangesNothing) {
    for (int layer = kHandleTopLeft; layer <= kHandleLeft; ++layer) {
        for (const double scale : {1.0, 0.47}) {
            SCOPED_TRACE(::testing::Message() << "handle " << layer << " at scale " << scale);
            ProjectionAdjuster a = shownAdjuster();
            const DisplayMapping m = mapping(scale);
            const Point at{a.handles().at(layer).x + 9, a.handles().at(layer).y + 9};
            a.press(layer, MouseButton::Left, at.x, at.y, m);
            const AdjustResult r = a.release(MouseButton::Left, at.x, at.y, m);
            EXPECT_EQ(r.outcome, AdjustOutcome::NoChange);
            EXPECT_FALSE(r.reshape);
            EXPECT_EQ(a.corners(), kStart);
            EXPECT_FALSE(a.canUndo());
            EXPECT_TRUE(a.handlesShown());
        }
    }
}

TEST(ProjectionAdjuster, OnlyAPressInsideTheQuadrilateralTakesTheProjection) {
    // The left side slants from (200, 200) down to (100, 500): the layer's
    // rectangle starts at x 100, the quadrilateral only at its side.
    AdjusterSetup s = setup();
    // In the image the corners are (200, 200), (500, 200), (500, 500) and (100, 500), so the left
    // side is x = 200 - (y - 200) / 3: 166.7 at y 300, leaving 165 outside, and exactly 166 at y
    // 302.
    s.quad = {Point{100, 0}, Point{400, 0}, Point{400, 300}, Point{0, 300}};
    struct Case {
        const char *name;
        Point press;
        bool takes;
    };
    const Case cases[] = {
        {"paper above the slanted side", {110, 210}, false},
        {"paper just left of the side", {165, 300}, false},
        {"on the side", {166, 302}, true},
        {"inside", {300, 350}, true},
        {"a bottom corner", {100, 500}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ProjectionAdjuster a;
        a.layOut(s);
        const DisplayMapping m = mapping();
        const ProjectionCorners before = a.corners();
        const AdjustResult pressed =
            a.press(kHandwritingLayer, MouseButton::Left, c.press.x, c.press.y, m);
        // A press outside the quadrilateral is not taken: it reports None and leaves the handles
        // hidden.
        EXPECT_EQ(pressed.outcome, c.takes ? AdjustOutcome::Pressed : AdjustOutcome::None);
        EXPECT_EQ(a.handlesShown(), c.takes);
        a.move(c.press.x + 30, c.press.y + 20, m);
        a.release(MouseButton::Left, c.press.x + 30, c.press.y + 20, m);
        // A taken press lets the move of (30, 20) shift the layer from (100, 200) to (130, 220);
        // an untaken one moves nothing.
        EXPECT_EQ(a.projectionPosition(), c.takes ? (Point{130, 220}) : (Point{100, 200}));
        EXPECT_EQ(a.corners() == before, !c.takes);
    }
}

TEST(ProjectionAdjuster, RightClickHidesTheHandlesAndLeftClickShowsThem) {
    ProjectionAdjuster a;
    a.layOut(setup());
    const DisplayMapping m = mapping();
    EXPECT_FALSE(a.handlesShown());
    a.press(kHandwritingLayer, MouseButton::Left, 300, 300, m);
    EXPECT_TRUE(a.handlesShown());
    a.release(MouseButton::Left, 300, 300, m);

    // A right press hides the handles even when it lands on one, and starts no outline.
    a.press(kHandleTopLeft, MouseButton::Right, 105, 205, m);
    EXPECT_FALSE(a.handlesShown());
    EXPECT_FALSE(a.rubberBand());
    EXPECT_EQ(a.move(400, 400, m).outcome, AdjustOutcome::None) << "a right drag does nothing";
    EXPECT_EQ(a.release(MouseButton::Right, 400, 400, m).reshape, std::nullopt);
    EXPECT_EQ(a.corners(), kStart);

    // Outside the projection neither button changes the handles.
    a.press(kHandwritingLayer, MouseButton::Left, 50, 50, m);
    EXPECT_FALSE(a.handlesShown());
    a.release(MouseButton::Left, 50, 50, m);
    // A stale handle index while they are hidden starts no reshape.
    a.press(kHandleTopLeft, MouseButton::Left, 105, 205, m);
    // The press at (105, 205) still shows the handles while starting no handle drag.
    EXPECT_TRUE(a.handlesShown());
    EXPECT_FALSE(a.rubberBand());
    EXPECT_EQ(a.release(MouseButton::Left, 105, 205, m).reshape, std::nullopt);
}

// Press coordinates are image pixels while the outline is screen pixels: at scale 0.5 the corners
// (100, 200) to (500, 500) become (50, 100) to (250, 250), closed by repeating the first point.
TEST(ProjectionAdjuster, PressOnAHandleShowsCursorAndOutline) {
    ProjectionAdjuster a = shownAdjuster();
    const DisplayMapping m = mapping(0.5);
    a.press(kHandleTopRight, MouseButton::Left, 490, 210, m);
    EXPECT_EQ(a.cursor(), Cursor::SizeNESW);
    ASSERT_TRUE(a.rubberBand());
    const std::array<Point, 5> outline = {Point{50, 100}, Point{250, 100}, Point{250, 250},
                                          Point{50, 250}, Point{50, 100}};
    EXPECT_EQ(*a.rubberBand(), outline);
    a.move(520, 180, m);
    // The pointer at (520, 180) puts the outline's top-right point at half of that, (260, 90), and
    // the other points stay.
    EXPECT_EQ((*a.rubberBand())[1], (Point{260, 90}));
    EXPECT_EQ((*a.rubberBand())[0], (Point{50, 100}));
    // The pointer left the image: the drag ends without a change.
    EXPECT_EQ(a.move(0, 180, m).outcome, AdjustOutcome::Cancelled);
    EXPECT_FALSE(a.rubberBand());
    EXPECT_EQ(a.release(MouseButton::Left, 520, 180, m).outcome, AdjustOutcome::None);
    EXPECT_EQ(a.corners(), kStart);

    // The twelve layers map to five cursor values: the first two and the last two get 0, and the
    // eight between run through 1 to 4 twice.
    const int expected[] = {0, 0, 1, 2, 3, 4, 1, 2, 3, 4, 0, 0};
    for (int layer = 0; layer < 12; ++layer)
        EXPECT_EQ(static_cast<int>(cursorForLayer(layer)), expected[layer]) << layer;
}

// With a 100-row header and a 50-row footer a layer move is clamped between them: pressing at
// (105, 205) and going to (150, 60) would put the top at 55, so it stops at 100.
TEST(ProjectionAdjuster, MovesStopAtTheStripsButReshapesIgnoreThem) {
    ProjectionAdjuster a = shownAdjuster(100, 50);
    Gesture g = drag(a, kHandwritingLayer, {150, 60});
    EXPECT_EQ(g.last().outcome, AdjustOutcome::Moved);
    EXPECT_EQ(a.projectionPosition(), (Point{145, 100})) << "below the header";
    EXPECT_EQ(a.corners().p[0], (Point{145, 100})) << "the handles follow";
    EXPECT_EQ(g.reshapes(), 0);

    // The press lands at the position plus 5, (150, 105), so this gesture asks for a shift of
    // (1000, 785) before clamping.
    drag(a, kHandwritingLayer, {1150, 890});
    // Bottom: 900 - 50 - 300 + 2; right: 1200 - 400 + 2.
    EXPECT_EQ(a.projectionPosition(), (Point{802, 552}));
    drag(a, kHandwritingLayer, {-500 + 5, 5});
    // The press is at x 807, so the target would put the layer at x -500; it stops at 0, with no
    // 2-pixel allowance on this side.
    EXPECT_EQ(a.projectionPosition().x, 0);

    ProjectionAdjuster b = shownAdjuster(100, 50);
    drag(b, kHandwritingLayer, {105, 105}); // against the header
    // Layer b sits against the header at (100, 100); the top edge at 40 makes it 360 tall, within
    // 375, and a reshape may enter the strip.
    g = drag(b, kHandleTop, {300, 40});
    EXPECT_EQ(g.last().outcome, AdjustOutcome::Reshaped);
    EXPECT_EQ(b.projectionPosition().y, 40) << "into the header strip";
}

// The layer always stays inside the image: one taller than the room between
// the strips covers a strip instead of being pushed above the image, and a
// reshape that would outgrow the image is refused.
TEST(ProjectionAdjuster, TheLayerNeverLeavesTheImage) {
    // The 300-row layer can't fit in the 100 rows between the strips, so the move down stops at
    // the image's bottom plus the 2-pixel allowance instead of at the footer.
    ProjectionAdjuster tall = shownAdjuster(100, 700); // 100 rows between the strips
    drag(tall, kHandwritingLayer, {300, 880});
    EXPECT_EQ(tall.projectionPosition().y, 900 - 300 + 2) << "onto the footer, not beyond";
    drag(tall, kHandwritingLayer, {300, 5});
    EXPECT_EQ(tall.projectionPosition().y, 0) << "onto the header, not above the image";

    ProjectionAdjuster a;
    AdjusterSetup full = setup();
    full.projectionPosition = {0, 0};
    full.projectionSize = {1200, 900};
    full.quad = {Point{0, 0}, Point{1200, 0}, Point{1200, 900}, Point{0, 900}};
    a.layOut(full);
    const DisplayMapping m = mapping();
    a.press(kHandwritingLayer, MouseButton::Left, 600, 450, m);
    a.release(MouseButton::Left, 600, 450, m);
    const ProjectionCorners before = a.corners();
    // The corner moves 100 right, within a fifth of 1200 = 240, and the width of 1300 is within
    // 1.25 x 1200 = 1500, so the refusal comes from the image's 1200-pixel width.
    EXPECT_EQ(drag(a, kHandleTopRight, {1300, 1}).last().outcome, AdjustOutcome::SizeLimit);
    EXPECT_EQ(a.corners(), before);
    EXPECT_FALSE(a.canUndo());
}

// However wide the skew the screenshot allows, a reshape never turns the
// quadrilateral over: the bottom edge stops short of the top on its short side.
TEST(ProjectionAdjuster, AReshapeNeverTurnsTheQuadrilateralOver) {
    AdjusterSetup skewed = setup();
    // A 4000-pixel screenshot raises the skew bound to 800, so it doesn't stop the bottom edge
    // here.
    skewed.screenshot = {4000, 4000};
    // In the image the bottom edge runs from (500, 500) to (100, 230), so each nudge of -10 lifts
    // both ends: (100, 220), then (100, 210).
    skewed.quad = {Point{0, 0}, Point{400, 0}, Point{400, 300}, Point{0, 30}};
    ProjectionAdjuster a;
    a.layOut(skewed);
    const DisplayMapping m = mapping();
    a.press(kHandwritingLayer, MouseButton::Left, 300, 300, m);
    a.release(MouseButton::Left, 300, 300, m);
    const Point bottom = a.handles().at(kHandleBottom);
    // A click on the bottom handle selects it without changing anything.
    a.press(kHandleBottom, MouseButton::Left, bottom.x + 9, bottom.y + 9, m);
    a.release(MouseButton::Left, bottom.x + 9, bottom.y + 9, m);
    ASSERT_EQ(a.selectedHandle(), kHandleBottom);
    EXPECT_EQ(a.nudge(0, -10).outcome, AdjustOutcome::Reshaped);
    EXPECT_EQ(a.nudge(0, -10).outcome, AdjustOutcome::Reshaped);
    EXPECT_EQ(a.corners().p[3], (Point{100, 210}));
    // A third nudge would put the bottom-left corner at (100, 200), on top of the top-left corner.
    EXPECT_EQ(a.nudge(0, -10).outcome, AdjustOutcome::Implausible) << "onto the top-left corner";
    EXPECT_EQ(a.corners().p[3], (Point{100, 210}));
}

} // namespace
} // namespace r57::image
