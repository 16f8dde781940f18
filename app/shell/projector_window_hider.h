#pragma once
// Keeps the program's own windows out of the projector screenshot: every
// shown top-level window that lies on the projector monitor (the image
// window, the full-screen view, a dialog) is hidden for the grab and shown
// again at its place afterwards. The main window and the marks have hooks of
// their own. GUI thread only.
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace r57::shell {

class ProjectorWindowHider {
public:
    // Hides the shown, not minimised top-level windows whose frame overlaps
    // `monitor` (desktop coordinates); an empty rectangle hides nothing.
    void hide(const QRect &monitor);
    // Shows what hide() took away, each at the place it had.
    void restore();

private:
    struct Hidden {
        QPointer<QWidget> window;
        QPoint place;
    };
    std::vector<Hidden> m_hidden;
};

} // namespace r57::shell
