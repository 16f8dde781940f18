#include "mark_window.h"

#include "gui/qt_raster/raster_qimage.h"
#include "image/detection/marker_ring.h"
#include "platform/system/display_session.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRegion>

namespace r57::image {

namespace {

Qt::WindowFlags markWindowFlags() {
    Qt::WindowFlags flags = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint;
    // Through XWayland the compositor places the windows it manages itself
    // (sway centres them and widens them to its floating minimum); a window
    // it does not manage stands where it is put, as a mark must.
    if (platform::isWaylandSession() && QGuiApplication::platformName() == QLatin1String("xcb")) {
        flags |= Qt::X11BypassWindowManagerHint;
    }
    return flags;
}

} // namespace

MarkWindow::MarkWindow() : QWidget(nullptr, markWindowFlags()) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Marker"));
}

void MarkWindow::setRing(int d, int k, Rgb colour) {
    m_ring = toQImage(renderMarkerRing(d, k, colour));
    setFixedSize(d, d);
    if (m_ring.isNull()) {
        clearMask();
        return;
    }
    // The mask keeps every pixel that is not the key colour, row by row.
    const QRgb key = qRgb(MarkerKeyColour.r, MarkerKeyColour.g, MarkerKeyColour.b);
    QRegion ring;
    for (int y = 0; y < m_ring.height(); ++y) {
        int x = 0;
        while (x < m_ring.width()) {
            while (x < m_ring.width() && m_ring.pixel(x, y) == key) {
                ++x;
            }
            const int start = x;
            while (x < m_ring.width() && m_ring.pixel(x, y) != key) {
                ++x;
            }
            if (x > start) {
                ring += QRect(start, y, x - start, 1);
            }
        }
    }
    setMask(ring);
}

void MarkWindow::paintEvent(QPaintEvent *) {
    // The ring is drawn at one pixel per window pixel, as the mask is cut;
    // on a dense screen each pixel becomes a block, never a blend with the
    // key colour.
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(rect(), m_ring);
}

void MarkWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    raise();
}

} // namespace r57::image
