#pragma once
// The manual adjustment of the projection area (conventions in
// board_image.h): a left drag inside the projection layer moves it, a drag
// on one of the eight handles reshapes it (a corner handle moves its corner,
// an edge handle its whole edge). The view forwards its mouse and key events
// and then applies what the adjuster holds: the handle and layer positions,
// whether the handles are shown, the rubber band, the cursor. An accepted
// reshape comes back once as a Reshape, for which the view warps the kept
// screenshot and smooths it once. GUI thread only.
//
// Units: image (base-image) pixels unless a name says screen. Layers and
// handles are placed by their top-left (StartX, StartY); layer indexes as in
// projection_handles.h.
#include "image/composition/composition.h"
#include "image/geometry/fit_display_size.h"
#include "image/pixels/cut_rect.h"
#include "image/window_model/projection_handles.h"

#include <array>
#include <optional>
#include <vector>

namespace r57::image {

// Cursor shapes by pressed layer: handles 2 and 6 NWSE, 3 and 7 NS, 4 and 8
// NESW, 5 and 9 WE; anything else the default arrow.
enum class Cursor { Default, SizeNWSE, SizeNS, SizeNESW, SizeWE };
Cursor cursorForLayer(int layer);

enum class MouseButton { Left, Right, Other };

// The display's mapping, as of the event that carries it. An image point
// (x, y) is on the display's canvas at (trunc(x * scaleWidth + originX),
// trunc(y * scaleHeight + originY)). aLeft..aBottom bound, in image pixels,
// the area in which the projection layer may lie (the base image's
// rectangle). Scales must be above zero; a release under any other mapping
// changes nothing.
struct DisplayMapping {
    double scaleWidth = 1;
    double scaleHeight = 1;
    int originX = 0;
    int originY = 0;
    int aLeft = 0;
    int aTop = 0;
    int aRight = 0;
    int aBottom = 0;
    Point toScreen(Point image) const;
};

struct AdjusterSetup {
    Point projectionPosition;    // layer 0's top-left
    Size projectionSize;         // layer 0's size: the reference of edge drags
    std::array<Point, 4> quad{}; // the warp's corners relative to the layer's top-left
    Size screenshot;             // for IsPlausibleQuad
    Size image;                  // the base image, for the magnifier
    int headerHeight = 0;        // strip mode: margins of a move
    int footerHeight = 0;
};

// The set-up for a fresh composition (header and footer from its strips).
AdjusterSetup adjusterSetup(const Composition &composition, Size screenshot);

// A reshape the view must apply once: warp the kept screenshot onto `quad`
// (relative corners, as WarpToQuad takes them), smooth it, and put the
// result at `position`. `size` is the size that warp gives.
struct Reshape {
    std::array<Point, 4> quad{};
    Point position;
    Size size;
    friend bool operator==(const Reshape &, const Reshape &) = default;
};

enum class AdjustOutcome {
    None,        // nothing happened (no adjustment running, or not for this event)
    Pressed,     // a press inside the projection: a move or a handle drag begins
    Dragging,    // the rubber band follows the pointer
    Moved,       // the projection layer and the handles moved
    Reshaped,    // an accepted reshape (see AdjustResult::reshape)
    NoChange,    // released where it started, or on no handle
    Implausible, // rejected: a side would be skewed more than IsPlausibleQuad allows, or the
                 // quadrilateral would turn over (a bottom corner above its top one, ...)
    MoveLimit,   // rejected: a corner moved more than a fifth of an adjacent edge
    SizeLimit,   // rejected: an edge drag outside 0.75..1.25 of the size after composition,
                 // or a shape larger than the image
    Cancelled,   // the pointer left the image or the display
    Restored     // undo, redo or reset moved the layer back (with `reshape` when the shape changed)
};

struct AdjustResult {
    AdjustOutcome outcome = AdjustOutcome::None;
    bool redisplay = false;         // positions, handles, band or cursor changed
    std::optional<Reshape> reshape; // set exactly when the projection must be warped anew
};

class ProjectionAdjuster {
public:
    static constexpr int kMagnifierSource = 40; // image pixels, shown at 4x
    static constexpr std::size_t kUndoDepth = 200;

    // After a composition: handles around the projection, hidden; the
    // history is emptied and the set-up becomes the state "reset" returns to.
    void layOut(const AdjusterSetup &setup);
    // No image any more: no handles, no history.
    void clear();
    bool active() const { return m_active; }

    // The display's mouse events. `layer` is the topmost shown layer under
    // the press (-1 none). x, y are image coordinates; (0, 0) on either axis
    // means the pointer left the image.
    AdjustResult press(int layer, MouseButton button, int x, int y, const DisplayMapping &mapping);
    AdjustResult move(int x, int y, const DisplayMapping &mapping);
    AdjustResult release(MouseButton button, int x, int y, const DisplayMapping &mapping);
    // The pointer is over the window outside the display.
    AdjustResult leave();

    // Moves the selected handle (the last one pressed with the left button)
    // by dx, dy image pixels under the rules of a drag: a corner moves its
    // corner, an edge handle its edge (along its own axis only). Only while
    // the handles are shown and nothing is pressed.
    AdjustResult nudge(int dx, int dy);

    AdjustResult undo();
    AdjustResult redo();
    // Back to the composition's corners and position (undoable).
    AdjustResult resetToDetected();
    bool canUndo() const { return !m_undo.empty(); }
    bool canRedo() const { return !m_redo.empty(); }

    bool handlesShown() const { return m_handlesShown; }
    const HandleSet &handles() const { return m_handles; }
    ProjectionCorners corners() const { return m_handles.corners(); }
    Point projectionPosition() const { return m_position; }
    Size projectionSize() const { return m_size; }
    Size sizeReference() const { return m_reference; }
    // The five screen points (four corners and the first again) of the
    // outline to draw during a handle drag.
    const std::optional<std::array<Point, 5>> &rubberBand() const { return m_band; }
    // The same outline's four corners in image pixels (for the magnifier).
    std::optional<std::array<Point, 4>> outline() const;
    Cursor cursor() const { return m_cursor; }
    int selectedHandle() const { return m_selected; } // 0 when none
    bool dragging() const { return m_projectionPressed; }
    // While a handle is dragged: the base-image rectangle around the pointer
    // to show magnified (kMagnifierSource square, inside the image).
    std::optional<Rect> magnifierSource() const;

private:
    struct Snapshot {
        HandleSet handles;
        Point position;
        Size size;
        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    Snapshot snapshot() const { return {m_handles, m_position, m_size}; }
    void alignHandles();
    void clampTo(int top, int bottom);
    std::array<Point, 4> bandCorners(Point pointer) const;
    void drawBand(Point pointer);
    void setBand(const std::array<Point, 4> &corners);
    AdjustResult endMove(AdjustOutcome outcome);
    AdjustResult reshapeCorner(int layer, Point target);
    AdjustResult reshapeEdge(int layer, Point target, int extent);
    AdjustResult finishReshape(const Snapshot &before);
    AdjustResult restore(const Snapshot &to);
    void pushUndo(const Snapshot &before);

    bool m_active = false;
    HandleSet m_handles;
    Point m_position;
    Size m_size;
    Size m_reference;
    Size m_screenshot;
    Size m_image;
    int m_header = 0;
    int m_footer = 0;
    Snapshot m_detected;

    bool m_handlesShown = false;
    bool m_projectionPressed = false;
    bool m_rightButton = false;
    bool m_handlePressed = false;
    int m_pressedLayer = -1;
    int m_selected = 0;
    Point m_offset;
    Point m_pointer;
    Point m_pressPoint;
    std::optional<Snapshot> m_moveStart;
    std::optional<std::array<Point, 5>> m_band;
    std::array<Point, 4> m_bandCorners{}; // in image pixels, while m_band is set
    Cursor m_cursor = Cursor::Default;
    DisplayMapping m_mapping;

    std::vector<Snapshot> m_undo;
    std::vector<Snapshot> m_redo;
};

} // namespace r57::image
