/*
 * Shows a frameless, always-on-top marker window that never takes focus and paints a rendered
 * ring. setRing renders the ring and keeps a copy at the screen's pixel ratio for painting. It
 * then masks the window to the ring's non-key pixels, so key-coloured areas are cut out of the
 * window.
 */
#include "frmmarker.h"

#include "image/ui/markerring.h"
#include "image/ui/rasterqimage.h"

#include <QPainter>
#include <QRegion>

#include <cmath>

namespace r57::image {

TfrmMarker::TfrmMarker()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Marker"));
}

void TfrmMarker::setRing(int d, int k, Rgb colour) {
    m_ring = toQImage(renderMarkerRing(d, k, colour));
    // On a fractional ratio the scale is rounded up (1.5 becomes 2) and the ring is rendered again
    // at that scale for sharp painting. The window size and the mask still use the unit-scale
    // ring.
    const int scale = std::max(1, static_cast<int>(std::ceil(devicePixelRatioF())));
    if (scale == 1) {
        m_paintImage = m_ring;
    } else {
        m_paintImage = toQImage(renderMarkerRing(d, k, colour, scale));
        m_paintImage.setDevicePixelRatio(scale);
    }
    setFixedSize(d, d);
    if (m_ring.isNull()) {
        clearMask();
        return;
    }
    // The mask keeps every pixel that is not the key colour, row by row.
    const QRgb key = qRgb(MarkerKeyColour.r, MarkerKeyColour.g, MarkerKeyColour.b);
    // Each run of non-key pixels in a row adds a one-pixel-high rectangle to the region.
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

void TfrmMarker::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_paintImage);
}

void TfrmMarker::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // Raising on every show puts the marker back on top of windows that were opened while it was
    // hidden.
    raise();
}

} // namespace r57::image
