/*
 * Builds the image window's button icons, each taken from the desktop theme when the theme
 * provides the named icon and otherwise painted. Painted icons are drawn by one function in a 24
 * by 24 logical box and rendered into pixmaps at pixel ratios 1, 1.5, 2 and 3. Qt can then pick a
 * sharp version on any screen density. Each glyph draws its outline with kInk and its highlighted
 * part with kAccent, using round-capped pens. The drag glyph skips the theme and is always
 * painted.
 */
#include "gui/image/image_window_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace r57::image {

namespace {

const QColor kInk(0x2c, 0x3e, 0x50);
const QColor kAccent(0x2a, 0x7a, 0xd3);

// A glyph drawn in a 24 x 24 box at several densities.
QIcon drawn(const std::function<void(QPainter &)> &draw) {
    QIcon icon;
    for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        // The side is rounded to whole pixels; for example, ratio 1.5 gives 24 * 1.5 + 0.5 = 36.5,
        // truncated to 36. Because the pixmap's device pixel ratio is set, the drawing code keeps
        // using 0..24 coordinates at every size.
        const int side = static_cast<int>(24 * ratio + 0.5);
        QPixmap pixmap(side, side);
        // Filling with transparency first keeps the icon background clear around the strokes.
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(ratio);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon themed(const char *name, const std::function<void(QPainter &)> &draw) {
    const QString themeName = QString::fromLatin1(name);
    // A theme icon wins outright; the drawing function is only called when the theme lacks that
    // name.
    return QIcon::hasThemeIcon(themeName) ? QIcon::fromTheme(themeName) : drawn(draw);
}

// Round caps and joins keep short strokes and polyline corners soft at small sizes; the default
// width is 1.8 logical pixels.
QPen pen(const QColor &colour, qreal width = 1.8) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

} // namespace

QIcon saveGlyph() {
    return themed("document-save", [](QPainter &p) {
        // A tray with an arrow into it.
        p.setPen(pen(kInk));
        // The polyline leaves the tray's top open, with the arrow shaft ending at its floor line.
        p.drawPolyline(QPolygonF({{4, 14}, {4, 20}, {20, 20}, {20, 14}}));
        p.setPen(pen(kAccent, 2.2));
        p.drawLine(QPointF(12, 3), QPointF(12, 15));
        p.drawPolyline(QPolygonF({{7.5, 10.5}, {12, 15}, {16.5, 10.5}}));
    });
}

QIcon aspectGlyph() {
    return themed("zoom-fit-width", [](QPainter &p) {
        // A wide frame with arrows pointing outwards.
        p.setPen(pen(kInk, 1.5));
        p.drawRoundedRect(QRectF(3, 6, 18, 12), 1.5, 1.5);
        p.setPen(pen(kAccent, 2));
        p.drawLine(QPointF(7, 12), QPointF(17, 12));
        p.drawPolyline(QPolygonF({{9.5, 9.5}, {7, 12}, {9.5, 14.5}}));
        p.drawPolyline(QPolygonF({{14.5, 9.5}, {17, 12}, {14.5, 14.5}}));
    });
}

QIcon fullScreenGlyph() {
    return themed("view-fullscreen", [](QPainter &p) {
        // Four corners opening outwards.
        p.setPen(pen(kInk, 2));
        p.drawPolyline(QPolygonF({{4, 9}, {4, 4}, {9, 4}}));
        p.drawPolyline(QPolygonF({{15, 4}, {20, 4}, {20, 9}}));
        p.drawPolyline(QPolygonF({{20, 15}, {20, 20}, {15, 20}}));
        p.drawPolyline(QPolygonF({{9, 20}, {4, 20}, {4, 15}}));
        p.setBrush(kAccent);
        p.setPen(Qt::NoPen);
        // The filled square in the middle has no outline because the pen is cleared first.
        p.drawRoundedRect(QRectF(8, 8, 8, 8), 1, 1);
    });
}

QIcon printGlyph() {
    return themed("document-print", [](QPainter &p) {
        // A printer: paper in, body, paper out.
        p.setPen(pen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 3, 10, 6));
        // The printer body is drawn after the input sheet so it covers the sheet's lower edge, and
        // the output sheet is drawn last on top of the body.
        p.setBrush(QColor(0xd5, 0xdb, 0xe1));
        p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(7, 14, 10, 7));
        p.setPen(pen(kAccent, 1.2));
        p.drawLine(QPointF(9, 17), QPointF(15, 17));
        p.drawLine(QPointF(9, 19), QPointF(13, 19));
    });
}

QIcon copyGlyph() {
    return themed("edit-copy", [](QPainter &p) {
        // Two sheets, the front one with lines of writing.
        p.setPen(pen(kInk, 1.5));
        p.setBrush(QColor(0xd5, 0xdb, 0xe1));
        p.drawRoundedRect(QRectF(4, 3, 11, 14), 1.5, 1.5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(9, 7, 11, 14), 1.5, 1.5);
        p.setPen(pen(kAccent, 1.2));
        p.drawLine(QPointF(12, 11), QPointF(17, 11));
        p.drawLine(QPointF(12, 14), QPointF(17, 14));
        p.drawLine(QPointF(12, 17), QPointF(15, 17));
    });
}

QIcon dragGlyph() {
    // No theme names a drag source; always drawn. A picture with an arrow
    // leaving it at the bottom right.
    return drawn([](QPainter &p) {
        p.setPen(pen(kInk, 1.5));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(3, 3, 13, 11), 1.5, 1.5);
        p.setPen(pen(kInk, 1.2));
        p.drawPolyline(QPolygonF({{5, 12}, {8.5, 8}, {11, 10.5}, {12.5, 9}, {14, 11}}));
        p.setPen(pen(kAccent, 2.2));
        p.drawLine(QPointF(12, 12), QPointF(20, 20));
        p.drawPolyline(QPolygonF({{20, 14.5}, {20, 20}, {14.5, 20}}));
    });
}

} // namespace r57::image
