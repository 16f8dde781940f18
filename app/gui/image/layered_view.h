#pragma once
// A display of a base raster with numbered raster layers drawn over it in
// index order, all stretched from base-image size to the display area.
// GUI thread only.
//
// Coordinates: positions, sizes and mouse coordinates are in base-image
// pixels; image (x, y) is drawn at widget (trunc(x * ScaleWidth() + OriginX()),
// trunc(y * ScaleHeight() + OriginY())). A mouse position maps back to the
// largest image column (row) drawn at or left of (above) it, so on a shrunk
// display the forward mapping of the reported point is the pointer itself.
// Points outside the image give coordinates outside 0..width-1 (negative
// left of or above it); nothing is clamped.
//
// Layers: a new layer is shown, at (0, 0), with colour-key transparency on
// and black as its key (pixels of exactly the key colour let the layers below
// show). Each image is converted once when it is set; scaled copies are kept
// for the current display size, so moving a layer only repaints.
//
// Hit test: the topmost shown layer with an image whose rectangle holds the
// point, key-coloured pixels included (a layer is hit by its rectangle, so a
// handle stays easy to grab and a press over the handwriting's white areas
// still reports that layer); kNoLayer when no layer holds it.
#include "raster/raster.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <array>
#include <optional>

namespace r57::image {

inline constexpr int kLayerCount = 13; // layers 0..12
inline constexpr int kNoLayer = -1;

class LayeredView : public QWidget {
    Q_OBJECT
public:
    explicit LayeredView(QWidget *parent = nullptr);

    // Base image (drawn opaque at (0, 0)); its size is the image size.
    void setBaseImage(const Raster &base);
    void clearBaseImage();
    bool hasBaseImage() const { return !m_base.source.isNull(); }
    QSize baseSize() const { return m_base.source.size(); }

    // Layers 0..kLayerCount-1; other indices are ignored (or read as empty).
    void setLayerImage(int index, const Raster &image);
    // Takes the image out of the layer; position, shown flag and key stay.
    void clearLayerImage(int index);
    bool hasLayerImage(int index) const;
    QSize layerSize(int index) const;
    void setLayerPosition(int index, QPoint position);
    QPoint layerPosition(int index) const;
    QRect layerRect(int index) const; // in image pixels
    void setLayerShown(int index, bool shown);
    bool layerShown(int index) const;
    void setLayerTransparency(int index, bool enabled, Rgb key);
    bool layerTransparent(int index) const;
    Rgb layerKey(int index) const;
    // Base and every layer image freed, layers back to their defaults.
    void clearAll();

    // The display area: the whole contents rectangle, or a fixed size centred
    // in it. An invalid size returns to the whole contents rectangle.
    void setDisplaySize(QSize size);
    QRect displayRect() const;
    void setBackground(const QColor &colour);
    // A 1-pixel frame around the contents.
    void setBorderShown(bool shown);

    // Mapping and bounds, valid at any time (also inside the signals below).
    double ScaleWidth() const;
    double ScaleHeight() const;
    int OriginX() const;
    int OriginY() const;
    // The area in which a layer may lie: the base image, right and bottom
    // exclusive (ARight = width, ABottom = height).
    int ALeft() const { return 0; }
    int ATop() const { return 0; }
    int ARight() const { return baseSize().width(); }
    int ABottom() const { return baseSize().height(); }
    QPoint toImage(QPoint widgetPoint) const;
    QPoint toWidget(QPoint imagePoint) const;
    int hitTest(QPoint imagePoint) const;

    // Overlays over the layers until the next refresh(): a red 1-pixel
    // polyline through widget points, and what the display shows of the
    // image rectangle `boardRect` (base and shown layers at full
    // resolution, with `outline`, a closed polygon in image pixels, in red)
    // drawn 4x beside the widget point `near`.
    void drawRubberBand(const std::array<QPoint, 5> &points);
    void drawMagnifier(const QRect &boardRect, QPoint near, const QPolygon &outline = {});
    // Repaints everything and removes the overlays.
    void refresh();
    bool hasOverlay() const { return m_rubberBand.has_value() || m_magnifier.has_value(); }

signals:
    // `layer` is the hit test of the press point; x, y in image pixels.
    void imageMousePressed(int layer, Qt::MouseButton button, int x, int y);
    void imageMouseMoved(Qt::MouseButtons buttons, int x, int y);
    void imageMouseReleased(int layer, Qt::MouseButton button, int x, int y);
    // The pointer left the widget.
    void mouseLeft();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct Layer {
        QImage source;   // the raster's RGB bytes; null while the layer is empty
        QImage prepared; // the source with the key cleared (premultiplied); built lazily
        QImage scaled;   // prepared at the display scale
        QPoint position;
        bool shown = true;
        bool transparent = true;
        Rgb key{0, 0, 0};
    };
    struct Magnifier {
        QRect boardRect;
        QPoint near;
        QPolygon outline;
    };

    Layer *layer(int index);
    const Layer *layer(int index) const;
    QSize scaledSize(QSize imageSize) const;
    QRect widgetRect(const Layer &layer) const;
    void prepare(Layer &layer) const;
    void ensureScaled(Layer &layer, bool keyed);
    void invalidate(Layer &layer, bool keepPrepared);
    void paintMagnifier(QPainter &painter);
    QPoint eventPoint(const QMouseEvent *event) const;

    Layer m_base;
    std::array<Layer, kLayerCount> m_layers;
    QSize m_scaledFor; // display size of every cached scaled image
    std::optional<QSize> m_displaySize;
    QColor m_background;
    bool m_borderShown = false;
    std::optional<std::array<QPoint, 5>> m_rubberBand;
    std::optional<Magnifier> m_magnifier;
};

} // namespace r57::image
