/*
 * Paints the main window's background and its button icons with QPainter instead of loading image
 * files. Each glyph is drawn in a 32 x 32 logical box, or 16 x 16 for the title buttons.
 * vectorIcon renders that drawing once per device pixel ratio, so the icon stays sharp on scaled
 * screens. The background is drawn to the window size from main_window_model.h at the ratio asked
 * for.
 */
#include "artwork.h"

#include "shell/main_window_model.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <functional>

namespace r57::shell {

namespace {

using Drawer = std::function<void(QPainter &)>;

// Renders a glyph drawn in a size x size unit box at several densities.
QIcon vectorIcon(int size, const Drawer &draw) {
    QIcon icon;
    for (qreal ratio : {1.0, 1.5, 2.0, 3.0}) {
        // Rounded to the nearest device pixel: a 32 box at ratio 1.5 gives a 48-pixel bitmap, and
        // at 3.0 a 96-pixel one.
        const int device = static_cast<int>(size * ratio + 0.5);
        QPixmap pixmap(device, device);
        pixmap.fill(Qt::transparent);
        // With the ratio set, the drawer keeps using unit-box coordinates and the painter scales
        // them to the device size.
        pixmap.setDevicePixelRatio(ratio);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter);
        // The painter is ended before addPixmap so that the pixmap is complete when the icon takes
        // it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

const QColor Ink(0x1d, 0x2b, 0x3a);

// A whiteboard: white sheet in a grey frame, in the 32 x 32 box.
void drawBoard(QPainter &p, const QRectF &r) {
    p.setPen(QPen(QColor(0x55, 0x60, 0x6b), 1.5));
    p.setBrush(QColor(0xfb, 0xfc, 0xfd));
    p.drawRoundedRect(r, 2, 2);
}

void drawScan(QPainter &p, bool colour) {
    // The sheet fills the upper part of the box, leaving room below it for the arrow.
    drawBoard(p, QRectF(3.5, 4.5, 25, 18));
    // Handwriting strokes on the sheet.
    const QColor stroke1 = colour ? QColor(0xd6, 0x2b, 0x2b) : QColor(0x50, 0x50, 0x50);
    const QColor stroke2 = colour ? QColor(0x1f, 0x6f, 0xd0) : QColor(0x80, 0x80, 0x80);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(stroke1, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath wave;
    wave.moveTo(7, 11);
    wave.cubicTo(10, 7, 12, 15, 15, 10);
    wave.cubicTo(17, 7, 19, 13, 22, 9);
    p.drawPath(wave);
    p.setPen(QPen(stroke2, 2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(7, 17), QPointF(19, 17));
    // The arrow down to the PC.
    const QColor arrow = colour ? QColor(0x1c, 0x9c, 0x4a) : QColor(0x60, 0x60, 0x60);
    p.setPen(Qt::NoPen);
    p.setBrush(arrow);
    QPainterPath down;
    // A shaft from x 13 to 19, then a head from x 9 to 23 with its point at (16, 31), below the
    // sheet.
    down.moveTo(13, 21);
    down.lineTo(19, 21);
    down.lineTo(19, 25);
    down.lineTo(23, 25);
    down.lineTo(16, 31);
    down.lineTo(9, 25);
    down.lineTo(13, 25);
    down.closeSubpath();
    p.drawPath(down);
}

void drawFeed(QPainter &p, bool stop) {
    // The sheet stands upright here, leaving the right edge free for the scroll arrows.
    drawBoard(p, QRectF(7.5, 3.5, 17, 25));
    p.setPen(QPen(QColor(0x9a, 0xa4, 0xae), 1.2));
    for (qreal y : {9.0, 13.0, 17.0, 21.0}) {
        p.drawLine(QPointF(10.5, y), QPointF(21.5, y));
    }
    // Scroll arrows on the right and left edges.
    p.setPen(Qt::NoPen);
    p.setBrush(stop ? QColor(0xc0, 0x30, 0x30) : QColor(0x1f, 0x6f, 0xd0));
    // The stop variant replaces the arrows with a red square in the middle of the sheet and
    // returns early.
    if (stop) {
        p.drawRoundedRect(QRectF(11, 11, 10, 10), 1.5, 1.5);
        return;
    }
    QPainterPath up;
    up.moveTo(28, 4);
    up.lineTo(31.5, 10);
    up.lineTo(24.5, 10);
    up.closeSubpath();
    QPainterPath down;
    down.moveTo(28, 28);
    down.lineTo(31.5, 22);
    down.lineTo(24.5, 22);
    down.closeSubpath();
    p.drawPath(up);
    p.drawPath(down);
    // The shaft takes the arrows' fill colour as its pen, so the shaft and the heads match.
    p.setPen(QPen(p.brush().color(), 2));
    p.drawLine(QPointF(28, 10), QPointF(28, 22));
}

void drawGear(QPainter &p) {
    const QPointF c(16, 16);
    QPainterPath gear;
    const int teeth = 8;
    // Each tooth is a rounded bar above the centre, rotated by 45 degrees times its index about
    // (16, 16) and merged into one outline.
    for (int i = 0; i < teeth; ++i) {
        QPainterPath tooth;
        tooth.addRoundedRect(QRectF(-3, -14, 6, 8), 1, 1);
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(360.0 * i / teeth);
        gear = gear.united(t.map(tooth));
    }
    QPainterPath ring;
    // The radius-10 ring covers the teeth's inner ends, which reach from 6 to 14 units out, so the
    // union is a single shape.
    ring.addEllipse(c, 10, 10);
    gear = gear.united(ring);
    QPainterPath hole;
    hole.addEllipse(c, 4, 4);
    // Subtracting the hole leaves the centre transparent instead of painted.
    gear = gear.subtracted(hole);
    QLinearGradient shade(0, 2, 0, 30);
    shade.setColorAt(0, QColor(0xc9, 0xd2, 0xdb));
    shade.setColorAt(1, QColor(0x6c, 0x7a, 0x88));
    p.setPen(QPen(QColor(0x2f, 0x3a, 0x45), 1.2));
    p.setBrush(shade);
    p.drawPath(gear);
}

void drawMark(QPainter &p, int colourIndex) {
    // An index with no mark colour is drawn as white.
    const auto colour = markColourForIndex(colourIndex).value_or(image::Rgb{255, 255, 255});
    const QColor fill(colour.r, colour.g, colour.b);
    // A black fill takes a white outline so the ring stays visible; every other colour gets a
    // black one.
    const QColor outline = fill == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
    // Corner brackets: the marks sit at the corners of the projection.
    p.setPen(QPen(QColor(0xe8, 0xee, 0xf4), 2, Qt::SolidLine, Qt::SquareCap));
    p.setBrush(Qt::NoBrush);
    // Four L-shaped brackets, each 7 units long per side, one in each corner of the box.
    p.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(2, 2), QPointF(9, 2)}));
    p.drawPolyline(QPolygonF({QPointF(23, 2), QPointF(30, 2), QPointF(30, 9)}));
    p.drawPolyline(QPolygonF({QPointF(30, 23), QPointF(30, 30), QPointF(23, 30)}));
    p.drawPolyline(QPolygonF({QPointF(9, 30), QPointF(2, 30), QPointF(2, 23)}));
    QPainterPath ring;
    ring.addEllipse(QPointF(16, 16), 11, 11);
    QPainterPath inner;
    inner.addEllipse(QPointF(16, 16), 6, 6);
    p.setPen(QPen(outline, 1.5));
    p.setBrush(fill);
    // The ring minus its inner disc leaves a band 5 units wide, filled with the mark colour.
    p.drawPath(ring.subtracted(inner));
}

QIcon smallIcon(const Drawer &draw) {
    return vectorIcon(16, draw);
}

void smallButtonFace(QPainter &p) {
    // A translucent white face, so the button takes on the colour behind it.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.setBrush(QColor(255, 255, 255, 30));
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
}

} // namespace

QImage drawBackground(qreal devicePixelRatio) {
    // Uses the same rounding as the icons: the window's logical size times the ratio, to the
    // nearest pixel.
    const int w = static_cast<int>(MainWindowWidth * devicePixelRatio + 0.5);
    const int h = static_cast<int>(MainWindowHeight * devicePixelRatio + 0.5);
    // RGB32 has no alpha, so the full-window fill below must cover every pixel.
    QImage image(w, h, QImage::Format_RGB32);
    image.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The drag strip (title row) and the device row are darker than the
    // button row between them.
    p.fillRect(QRectF(0, 0, MainWindowWidth, MainWindowHeight), QColor(0x12, 0x2a, 0x45));
    // The gradient spans only the button row, from y 22 to 66, and is lighter at the top.
    QLinearGradient body(0, 22, 0, 66);
    body.setColorAt(0, QColor(0x2d, 0x5b, 0x8c));
    body.setColorAt(1, QColor(0x1b, 0x3d, 0x63));
    p.fillRect(QRectF(0, 22, MainWindowWidth, 44), body);
    p.setPen(QPen(QColor(0x5e, 0x93, 0xc8), 1));
    // Half-pixel offsets centre each 1-pixel line on a pixel row so it is not spread over two.
    p.drawLine(QPointF(0, 22.5), QPointF(MainWindowWidth, 22.5));
    p.setPen(QPen(QColor(0x0b, 0x1b, 0x2d), 1));
    p.drawLine(QPointF(0, 65.5), QPointF(MainWindowWidth, 65.5));
    // A frame so the window stands out on a light desktop.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(0x08, 0x14, 0x22), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0, 0, MainWindowWidth - 1, MainWindowHeight - 1));
    p.end();
    return image;
}

QIcon scanGlyph(int index) {
    // Index 1 selects the coloured scan glyph; any other index gives the grey one.
    return vectorIcon(32, [index](QPainter &p) { drawScan(p, index == 1); });
}

QIcon feedGlyph(int index) {
    // Index 1 selects the stop variant; any other index gives the scroll arrows.
    return vectorIcon(32, [index](QPainter &p) { drawFeed(p, index == 1); });
}

QIcon settingsGlyph() {
    return vectorIcon(32, drawGear);
}

QIcon markGlyph(int colourIndex) {
    return vectorIcon(32, [colourIndex](QPainter &p) { drawMark(p, colourIndex); });
}

QIcon helpGlyph() {
    // The title-bar buttons use the 16 x 16 box.
    return smallIcon([](QPainter &p) {
        smallButtonFace(p);
        QFont font = p.font();
        // The size is set in pixels, so the mark keeps the same size within the unit box at every
        // ratio.
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
    });
}

QIcon minimiseGlyph() {
    return smallIcon([](QPainter &p) {
        smallButtonFace(p);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(4.5, 11), QPointF(11.5, 11));
    });
}

QIcon closeGlyph() {
    return smallIcon([](QPainter &p) {
        p.setPen(QPen(QColor(255, 255, 255, 90), 1));
        // The close button draws its own red face instead of the shared translucent one.
        p.setBrush(QColor(0xc4, 0x2b, 0x1c));
        p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
        p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 5), QPointF(11, 11));
        p.drawLine(QPointF(11, 5), QPointF(5, 11));
    });
}

} // namespace r57::shell
