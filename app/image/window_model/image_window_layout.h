#pragma once
// The arithmetic of the image window: its button row, its place on the main
// window's monitor, and the size of the display inside it after a maximise,
// a restore or a user's move or resize. No toolkit: the window forwards its
// notifications and applies the sizes it gets back. GUI thread only.
//
// Units are screen pixels. "Window" is the size the window is resized to
// (display + 20 x 110); "client" is the area that holds the button row and
// the display (the display sits at 4, 44 in it).
#include "image/geometry/fit_display_size.h"
#include "image/geometry/projection_corners.h"
#include "image/pixels/cut_rect.h"

#include <optional>
#include <vector>

namespace r57::image {

inline constexpr int kButtonTop = 3;
inline constexpr int kButtonSize = 36;
inline constexpr int kButtonStep = 38;

// Left of each button of the row (all at top kButtonTop). The aspect button
// exists only for wide boards; without it the buttons after it move left.
// Copy and the drag handle come last, so the others keep their places.
struct ButtonRow {
    int save = 0;
    bool aspectShown = false;
    int aspect = 0; // meaningful when aspectShown
    int fullScreen = 0;
    int print = 0;
    int copy = 0;
    int drag = 0;
    friend bool operator==(const ButtonRow &, const ButtonRow &) = default;
};

ButtonRow imageWindowButtonRow(bool aspectChangeAvailable);

// The origin of the main window's monitor: the left and top of the first
// monitor that holds the main window's top-left corner; when none holds it
// (the window hangs off every screen), of the last monitor, in the system's
// order, whose left and top are both not greater than the window's; (0, 0)
// when none is. `monitors` are in the system's order, right and bottom
// exclusive.
Point monitorOrigin(const std::vector<Rect> &monitors, Point mainWindow);

inline constexpr int kDisplayLeft = 4;
inline constexpr int kDisplayTop = 44;
inline constexpr Size kWindowFrame{20, 110}; // window = display + this
inline constexpr Size kClientMargin{10, 44}; // display at most client - this
inline constexpr Size kMinimumWindow{130, 90};

struct WindowPlacement {
    Size display;
    Size window;
    Point position; // the window's top-left on the virtual desktop
};

// Fits the display to the screen (FitDisplaySize), sizes the window around
// it and centres it horizontally on the monitor, 16 pixels below its top.
// `ratio` is the displayed image's height / width (displayAspectRatio).
WindowPlacement PlaceImageWindow(Size screen, Point monitorOrigin, double ratio);

// What the window notifies. Restored: any size notification of a window
// that is not maximised (only one after a maximise counts).
enum class WindowTrigger { Maximised, Restored, MoveResizeEnd };

struct WindowState {
    Size window;
    Size client;
    bool maximised = false;
    bool visible = true;
};

struct LayoutResult {
    bool ran = false;             // the layout ran: refresh the display
    Rect display;                 // where the display goes (client coordinates)
    std::optional<Size> resizeTo; // the window size to apply, when it changes
};

// The display's size state of one image window: fitted size, stored window
// size, resize mask, user-resized and was-maximised flags, aspect state.
class ImageWindowLayout {
public:
    // A new image: fits and places the window (PlaceImageWindow). The window
    // size it gives is stored, so that a plain move afterwards is not taken
    // for a resize.
    WindowPlacement place(Size screen, Point monitorOrigin, double ratio, bool aspectSqueezed);

    // The window was shown: its size is stored and both flags go off.
    void formShow(Size window);

    // A notification of the window (WndProc). Maximised sets the
    // was-maximised flag, Restored after a maximise clears it; those two and
    // MoveResizeEnd lay the display out (mode 0) while the window is visible.
    // Anything else does nothing.
    LayoutResult notify(WindowTrigger trigger, const WindowState &state);

    // The aspect button of a wide board: a new ratio, a new fitted size for
    // the screen, and a layout in mode 1.
    LayoutResult changeAspect(bool aspectSqueezed, double ratio, Size screen,
                              const WindowState &state);

    // Mode 0: after a window notification; mode 1: after an aspect change.
    LayoutResult LayoutDisplay(int mode, const WindowState &state);

    Size fitted() const { return m_fitted; }
    // The display's size as the last layout left it.
    Size display() const { return m_display; }
    Size storedWindow() const { return m_stored; }
    int resizeMask() const { return m_resizeMask; }
    bool userResized() const { return m_userResized; }
    bool wasMaximised() const { return m_wasMaximised; }
    bool aspectSqueezed() const { return m_aspectSqueezed; }
    double ratio() const { return m_ratio; }

private:
    int widthFor(int height) const;
    int heightFor(int width) const;
    Rect displayRect() const;
    LayoutResult idle() const;
    LayoutResult result(bool applyWindow);

    Size m_fitted;
    Size m_display;
    Size m_stored;
    int m_resizeMask = 0; // bit 0 width changed, bit 1 height changed
    bool m_userResized = false;
    bool m_wasMaximised = false;
    bool m_aspectSqueezed = false;
    double m_ratio = 0;
};

} // namespace r57::image
