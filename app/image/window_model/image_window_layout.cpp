/*
 * Works out the image window's geometry without a toolkit: the button row, the monitor origin, the
 * first placement, and the display size after each window notification. ImageWindowLayout keeps
 * the fitted size, the current display, the stored window size, a resize mask and two flags. place
 * and formShow seed the stored window size. notify and changeAspect pass through LayoutDisplay,
 * which sets m_display and answers through result() or idle(). result() can store the window size
 * it returns, so the next notification is measured against the size the window was told to take.
 */
#include "image/window_model/image_window_layout.h"

#include <algorithm>

namespace r57::image {

// Positions step by 38 from save at 0. With the aspect button: aspect 38, fullScreen 76, print
// 114, copy 152, drag 190. Without it: fullScreen 38, print 76, copy 114, drag 152.
ButtonRow imageWindowButtonRow(bool aspectChangeAvailable) {
    ButtonRow row;
    row.save = 0;
    int next = kButtonStep;
    if (aspectChangeAvailable) {
        row.aspectShown = true;
        row.aspect = next;
        next += kButtonStep;
    }
    row.fullScreen = next;
    row.print = next + kButtonStep;
    row.copy = row.print + kButtonStep;
    row.drag = row.copy + kButtonStep;
    return row;
}

// First pass: the first monitor holding the corner wins, with right and bottom exclusive.
Point monitorOrigin(const std::vector<Rect> &monitors, Point mainWindow) {
    for (const Rect &m : monitors)
        if (m.left <= mainWindow.x && mainWindow.x < m.right && m.top <= mainWindow.y &&
            mainWindow.y < m.bottom)
            return {m.left, m.top};
    // Fallback: each monitor whose left and top are both at or before the corner overwrites
    // origin, so the last such one wins. If none matches, the Point is default-constructed.
    Point origin;
    for (const Rect &m : monitors)
        if (m.left <= mainWindow.x && m.top <= mainWindow.y)
            origin = {m.left, m.top};
    return origin;
}

WindowPlacement PlaceImageWindow(Size screen, Point monitorOrigin, double ratio) {
    WindowPlacement p;
    p.display = FitDisplaySize(screen.width, screen.height, ratio);
    p.window = {p.display.width + kWindowFrame.width, p.display.height + kWindowFrame.height};
    // Centred across and 16 pixels down. Example: screen width 1920 and window width 1020 give x =
    // origin.x + 450.
    p.position = {monitorOrigin.x + (screen.width - p.window.width) / 2, monitorOrigin.y + 16};
    return p;
}

// The fitted size becomes the display too, and the window size is stored. A later MoveResizeEnd at
// that same size then gets mask 0 and stays idle.
WindowPlacement ImageWindowLayout::place(Size screen, Point origin, double ratio,
                                         bool aspectSqueezed) {
    m_ratio = ratio;
    m_aspectSqueezed = aspectSqueezed;
    const WindowPlacement p = PlaceImageWindow(screen, origin, ratio);
    m_fitted = p.display;
    m_display = p.display;
    m_stored = p.window;
    return p;
}

void ImageWindowLayout::formShow(Size window) {
    m_stored = window;
    m_userResized = false;
    m_wasMaximised = false;
}

// Restored lays out only when a Maximised came before it. Either way, Restored clears the flag.
LayoutResult ImageWindowLayout::notify(WindowTrigger trigger, const WindowState &state) {
    WindowState s = state;
    bool run = false;
    switch (trigger) {
    case WindowTrigger::Maximised:
        m_wasMaximised = true;
        s.maximised = true;
        run = true;
        break;
    case WindowTrigger::Restored:
        s.maximised = false;
        run = m_wasMaximised;
        m_wasMaximised = false;
        break;
    case WindowTrigger::MoveResizeEnd:
        run = true;
        break;
    }
    if (!run || !s.visible)
        return idle();
    // Compared against the stored size. Only width changed gives 1, only height 2, both 3, neither
    // 0.
    m_resizeMask =
        (s.window.width != m_stored.width ? 1 : 0) + (s.window.height != m_stored.height ? 2 : 0);
    return LayoutDisplay(0, s);
}

LayoutResult ImageWindowLayout::changeAspect(bool aspectSqueezed, double ratio, Size screen,
                                             const WindowState &state) {
    m_aspectSqueezed = aspectSqueezed;
    m_ratio = ratio;
    // Only the fitted size changes here. m_display is left for mode 1 of LayoutDisplay to adjust.
    m_fitted = FitDisplaySize(screen.width, screen.height, ratio);
    return LayoutDisplay(1, state);
}

int ImageWindowLayout::widthFor(int height) const {
    // m_ratio is height / width. Example: ratio 0.5 and height 300 give width 600, truncated
    // toward zero; a ratio of zero or below gives 0.
    return m_ratio > 0 ? static_cast<int>(height / m_ratio) : 0;
}

int ImageWindowLayout::heightFor(int width) const {
    return static_cast<int>(width * m_ratio);
}

Rect ImageWindowLayout::displayRect() const {
    return {kDisplayLeft, kDisplayTop, kDisplayLeft + m_display.width,
            kDisplayTop + m_display.height};
}

LayoutResult ImageWindowLayout::idle() const {
    LayoutResult r;
    r.display = displayRect();
    return r;
}

LayoutResult ImageWindowLayout::result(bool applyWindow) {
    // Negative sizes from small client areas are clamped to 0 before the rectangle is built.
    m_display.width = std::max(m_display.width, 0);
    m_display.height = std::max(m_display.height, 0);
    LayoutResult r;
    r.ran = true;
    r.display = displayRect();
    if (applyWindow) {
        // Storing display + frame makes the next notification's mask compare against the size sent
        // back in resizeTo.
        m_stored = {m_display.width + kWindowFrame.width, m_display.height + kWindowFrame.height};
        r.resizeTo = m_stored;
    }
    return r;
}

LayoutResult ImageWindowLayout::LayoutDisplay(int mode, const WindowState &s) {
    // Checked first: a window at or below 130 x 90 on either axis is forced back to that minimum,
    // whatever the mode.
    if (s.window.height <= kMinimumWindow.height || s.window.width <= kMinimumWindow.width) {
        LayoutResult r = result(false);
        m_stored = kMinimumWindow;
        r.resizeTo = kMinimumWindow;
        return r;
    }
    // While maximised, the display fills the fitted size along one axis and the ratio gives the
    // other. The maximised window size is stored and no resize is sent.
    if (s.maximised) {
        if (m_aspectSqueezed) {
            m_display.height = m_fitted.height;
            m_display.width = widthFor(m_display.height);
        } else {
            m_display.width = m_fitted.width;
            m_display.height = heightFor(m_display.width);
        }
        m_stored = s.window;
        return result(false);
    }
    if (mode == 1) {
        if (m_userResized) {
            // Keep the user's height (never above the fitted one) and follow
            // the new ratio across, so the aspect change shows.
            m_display.height = std::min(m_display.height, m_fitted.height);
            m_display.width = widthFor(m_display.height);
        } else {
            m_display = m_fitted;
        }
        return result(true);
    }
    // Nothing was resized and the user never resized: a plain move, so nothing is laid out.
    if (!m_userResized && m_resizeMask == 0)
        return idle();
    // The room for the display. Example: a client of 800 x 600 leaves 790 x 556.
    const int cw = s.client.width - kClientMargin.width;
    const int ch = s.client.height - kClientMargin.height;
    switch (m_resizeMask) {
    case 1:
        m_display.width = std::min(cw, m_fitted.width);
        m_display.height = heightFor(m_display.width);
        break;
    case 2:
        m_display.height = std::min(ch, m_fitted.height);
        m_display.width = widthFor(m_display.height);
        break;
    case 3:
        // A degenerate client or ratio makes the display take the clamped client room.
        if (cw <= 0 || ch <= 0 || m_ratio <= 0) {
            m_display = {std::max(cw, 0), std::max(ch, 0)};
        } else if (static_cast<double>(ch) / cw <= m_ratio) {
            // The client is wider than the image: the height decides. An
            // exact match goes here too, so the fitted caps always apply.
            m_display.width = std::min(static_cast<int>(ch / m_ratio), m_fitted.width);
            m_display.height = heightFor(m_display.width);
            if (ch > m_fitted.height)
                m_display.height = m_fitted.height;
        } else {
            // The client is taller than the image. Width decides, capped by the fitted width.
            m_display.height = std::min(static_cast<int>(cw * m_ratio), m_fitted.height);
            m_display.width = widthFor(m_display.height);
            if (cw > m_fitted.width)
                m_display.width = m_fitted.width;
        }
        break;
    default:
        break;
    }
    // result() runs before the flag is set, and the flag then stays on. Later plain moves are laid
    // out again.
    LayoutResult r = result(true);
    m_userResized = true;
    return r;
}

} // namespace r57::image
