/*
 * Shows the merged image full screen on black, at a size computed from the screen and the aspect
 * ratio. ShowFullScreen stores that size and sets the window geometry. placeDisplay centres the
 * image widget again on each show and resize. A mouse release on the image or around it, or
 * Escape, closes the view, and each close clears the image view.
 */
#include "gui/image/full_screen_view.h"

#include "image/geometry/full_screen_size.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>

namespace r57::image {

FullScreenView::FullScreenView()
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_display(new LayeredView(this)) {
    setWindowTitle(QCoreApplication::applicationName());
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    m_display->setBackground(Qt::black);
    // Releasing over the image closes the view as a click on the black area does.
    connect(m_display, &LayeredView::imageMouseReleased, this, [this] { close(); });
}

void FullScreenView::ShowFullScreen(const Raster &merged, double ratio, QScreen *screen) {
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    m_display->setBaseImage(merged);
    // When there is no primary screen either, the size is computed for a 640 by 480 area at the
    // origin.
    const QRect geometry = screen != nullptr ? screen->geometry() : QRect(0, 0, 640, 480);
    const Size size = FullScreenDisplaySize(geometry.width(), geometry.height(), ratio);
    m_displaySize = QSize(size.width, size.height);
    setGeometry(geometry);
    // Placed at once with the new size. The show and resize events place it again once the window
    // has its final size.
    placeDisplay();
    showFullScreen();
    raise();
    activateWindow();
}

void FullScreenView::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    FormShow();
}

// Runs on every show, so the handler runs each time the view appears.
void FullScreenView::FormShow() {
    placeDisplay();
    if (m_shownHandler) {
        m_shownHandler();
    }
}

void FullScreenView::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    placeDisplay();
}

void FullScreenView::placeDisplay() {
    const Point origin =
        centredOrigin({width(), height()}, {m_displaySize.width(), m_displaySize.height()});
    m_display->setGeometry(origin.x, origin.y, m_displaySize.width(), m_displaySize.height());
}

void FullScreenView::mouseReleaseEvent(QMouseEvent *event) {
    event->accept();
    close();
}

void FullScreenView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void FullScreenView::closeEvent(QCloseEvent *event) {
    // The view is cleared on each close. ShowFullScreen sets the base image again before the view
    // is next shown.
    m_display->clearAll();
    event->accept();
}

} // namespace r57::image
