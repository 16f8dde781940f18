// The main window: moved by dragging its background, which it paints.
#include "main_window.h"

#include "gui/image/projector_marks.h"
#include "shell/artwork.h"
#include "shell/main_window_model.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

namespace r57::shell {

// Counts every drag attempt, whether the system moves the window or the window follows the pointer
// itself. When startSystemMove is accepted, m_dragActive stays false, so later moves go on to
// QWidget.
void MainWindow::startDrag(const QPointF &globalPos) {
    ++m_dragStarts;
    QWindow *window = windowHandle();
    if (window != nullptr && window->startSystemMove()) {
        return;
    }
    // No window manager to move us: follow the pointer ourselves.
    m_dragActive = true;
    // The offset is the pointer's global position minus the window's top-left corner, and
    // mouseMoveEvent subtracts it again so the same point stays under the pointer. For example, a
    // press at (500,300) with the window at (400,280) keeps an offset of (100,20).
    m_dragOffset = globalPos - QPointF(pos());
}

void MainWindow::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton &&
        backgroundPressStartsDrag(static_cast<int>(event->position().y()))) {
        startDrag(event->globalPosition());
        return;
    }
    QWidget::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event) {
    if (m_dragActive) {
        move((event->globalPosition() - m_dragOffset).toPoint());
        return;
    }
    QWidget::mouseMoveEvent(event);
}

// Any button's release ends a self-driven drag, not only the left button's.
void MainWindow::mouseReleaseEvent(QMouseEvent *event) {
    m_dragActive = false;
    QWidget::mouseReleaseEvent(event);
}

// The title, version and device labels take the place of the background under them. A left press
// on them starts a drag at any height, and every press, release and move on them is consumed
// before the label sees it. Moves go through mouseMoveEvent, which follows the pointer only while
// a self-driven drag is active.
bool MainWindow::eventFilter(QObject *watched, QEvent *event) {
    const bool label = watched == LabelTitle || watched == LabelVerTitle || watched == LabelDevice;
    if (label) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
                startDrag(static_cast<QMouseEvent *>(event)->globalPosition());
            }
            return true;
        case QEvent::MouseMove:
            mouseMoveEvent(static_cast<QMouseEvent *>(event));
            return true;
        case QEvent::MouseButtonRelease:
            m_dragActive = false;
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The cached image is redrawn only when it is empty or when the device pixel ratio differs, for
// example after a move to a screen with another scale. Otherwise each paint reuses the same image.
QImage MainWindow::backgroundFor(qreal devicePixelRatio) {
    if (m_background.isNull() || m_background.devicePixelRatio() != devicePixelRatio) {
        m_background = drawBackground(devicePixelRatio);
    }
    return m_background;
}

void MainWindow::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), backgroundFor(devicePixelRatioF()));
}

} // namespace r57::shell
