#pragma once
// What the projection adjuster's tests share: a composition to lay the
// handles out on, the display mapping, and gestures made of presses and moves.
#include "image/geometry/warp_to_quad.h"
#include "image/window_model/projection_adjuster.h"

#include "synthetic_raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace r57::image::test_adjuster {

// A 400 x 300 projection at (100, 200) on a 1200 x 900 board: corners
// (100, 200), (500, 200), (500, 500), (100, 500); screenshot 1024 x 768.
inline const std::array<Point, 4> kRect = {Point{0, 0}, Point{400, 0}, Point{400, 300},
                                           Point{0, 300}};

inline AdjusterSetup setup(int header = 0, int footer = 0) {
    AdjusterSetup s;
    s.projectionPosition = {100, 200};
    s.projectionSize = {400, 300};
    s.quad = kRect;
    s.screenshot = {1024, 768};
    s.image = {1200, 900};
    s.headerHeight = header;
    s.footerHeight = footer;
    return s;
}

inline DisplayMapping mapping(double scale = 1.0) {
    DisplayMapping m;
    m.scaleWidth = m.scaleHeight = scale;
    m.originX = m.originY = 0;
    m.aRight = 1200;
    m.aBottom = 900;
    return m;
}

inline ProjectionCorners cornersOf(Point tl, Point tr, Point br, Point bl) {
    ProjectionCorners c;
    c.p = {tl, tr, br, bl};
    return c;
}

inline const ProjectionCorners kStart = cornersOf({100, 200}, {500, 200}, {500, 500}, {100, 500});

// Presses on a handle's centre, moves to `to` in two steps and releases
// there; every result of the gesture is kept.
struct Gesture {
    std::vector<AdjustResult> results;
    const AdjustResult &last() const { return results.back(); }
    int reshapes() const {
        int n = 0;
        for (const AdjustResult &r : results)
            n += r.reshape ? 1 : 0;
        return n;
    }
};

inline Gesture drag(ProjectionAdjuster &a, int layer, Point to, double scale = 1.0) {
    const DisplayMapping m = mapping(scale);
    Point from = a.projectionPosition();
    from = {from.x + 5, from.y + 5};
    if (isHandleLayer(layer))
        from = {a.handles().at(layer).x + 9, a.handles().at(layer).y + 9};
    Gesture g;
    g.results.push_back(a.press(layer, MouseButton::Left, from.x, from.y, m));
    g.results.push_back(a.move((from.x + to.x) / 2, (from.y + to.y) / 2, m));
    g.results.push_back(a.move(to.x, to.y, m));
    g.results.push_back(a.release(MouseButton::Left, to.x, to.y, m));
    return g;
}

inline ProjectionAdjuster shownAdjuster(int header = 0, int footer = 0) {
    ProjectionAdjuster a;
    a.layOut(setup(header, footer));
    const DisplayMapping m = mapping();
    a.press(kHandwritingLayer, MouseButton::Left, 300, 300, m);
    a.release(MouseButton::Left, 300, 300, m);
    return a;
}

} // namespace r57::image::test_adjuster
