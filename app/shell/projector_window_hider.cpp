/*
 * Hides the program's shown top-level windows that overlap a monitor rectangle, then shows them
 * again; hide() records each window with its position in m_hidden, and restore() replays and
 * empties that list, so the two calls go in pairs.
 */
#include "shell/projector_window_hider.h"

#include <QApplication>

namespace r57::shell {

void ProjectorWindowHider::hide(const QRect &monitor) {
    if (monitor.isEmpty()) {
        return;
    }
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->isMinimized() ||
            !window->frameGeometry().intersects(monitor)) {
            continue;
        }
        // The position is taken before hiding; a window destroyed meanwhile turns null through
        // QPointer and restore() skips it.
        m_hidden.push_back({window, window->pos()});
        window->hide();
    }
}

void ProjectorWindowHider::restore() {
    for (const Hidden &hidden : m_hidden) {
        if (hidden.window.isNull()) {
            continue;
        }
        hidden.window->show();
        // A window manager may place a window anew when it is mapped again.
        const Qt::WindowStates placed = Qt::WindowMaximized | Qt::WindowFullScreen;
        if (!(hidden.window->windowState() & placed) && hidden.window->pos() != hidden.place) {
            hidden.window->move(hidden.place);
        }
    }
    m_hidden.clear();
}

} // namespace r57::shell
