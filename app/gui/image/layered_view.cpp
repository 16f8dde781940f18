/*
 * Paints a base image scaled to the display rectangle, with a fixed array of layers on top of it,
 * each placed at image coordinates. A layer goes through three cached stages: its source, a
 * prepared copy with key pixels made transparent, and a copy scaled to the display. Setters clear
 * these caches, and paintEvent rebuilds them on demand. When the display size changes, only the
 * scaled copies are dropped. Mouse positions are mapped back to image pixels and hit-tested from
 * the highest layer down. The rubber band and magnifier overlays stay on screen until refresh.
 */
#include "gui/image/layered_view.h"

#include "gui/qt_raster/raster_qimage.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

namespace r57::image {

namespace {

// The magnifier shows the board rectangle at four times its image size.
constexpr int kMagnification = 4;
constexpr int kMagnifierGap = 16; // between the pointer and the magnifier

// trunc(x * scale + origin): the widget column (row) where image column x starts.
long long forward(long long x, double scale, int origin) {
    // Truncates towards zero. Example: with scale 0.5 and origin 10, image column 3 gives 11.5, so
    // widget column 11.
    return static_cast<long long>(static_cast<double>(x) * scale + origin);
}

// The largest image column whose forward mapping is not right of widget
// column p; the floating estimate is corrected both ways.
int inverse(int p, double scale, int origin) {
    // A zero or negative scale falls back to a plain offset, so no division happens.
    if (scale <= 0) {
        return p - origin;
    }
    const double d = static_cast<double>(p) - origin;
    if (d < 0) {
        // floor, not truncation, so a point left of the origin maps to a negative column. Example:
        // scale 2, d = −1 gives −1, not 0.
        return static_cast<int>(std::floor(d / scale));
    }
    // Example: with scale 2 and origin 0, p = 5 gives an estimate of floor(6/2) = 3. forward(3) =
    // 6 is greater than 5, so x drops to 2. Columns 4 and 5 both map back to image column 2.
    auto x = static_cast<long long>(std::floor((d + 1) / scale));
    while (x > 0 && forward(x, scale, origin) > p) {
        --x;
    }
    // Moves up while the next column still starts at or before p, so the result is the largest
    // such column.
    while (forward(x + 1, scale, origin) <= p) {
        ++x;
    }
    return static_cast<int>(x);
}

} // namespace

LayeredView::LayeredView(QWidget *parent) : QWidget(parent) {
    // Tracking is on so imageMouseMoved is emitted even with no button held.
    setMouseTracking(true);
    // Every paint covers its whole region; Qt need not clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Out-of-range indices give null, so every layer setter silently ignores them.
LayeredView::Layer *LayeredView::layer(int index) {
    if (index < 0 || index >= kLayerCount) {
        return nullptr;
    }
    return &m_layers[static_cast<std::size_t>(index)];
}

const LayeredView::Layer *LayeredView::layer(int index) const {
    if (index < 0 || index >= kLayerCount) {
        return nullptr;
    }
    return &m_layers[static_cast<std::size_t>(index)];
}

void LayeredView::setBaseImage(const Raster &base) {
    m_base.source = toQImage(base);
    // The prepared copy is dropped too, because its key mask came from the old pixels.
    invalidate(m_base, false);
    update();
}

void LayeredView::clearBaseImage() {
    m_base.source = {};
    invalidate(m_base, false);
    update();
}

void LayeredView::setLayerImage(int index, const Raster &image) {
    if (Layer *l = layer(index)) {
        l->source = toQImage(image);
        invalidate(*l, false);
        update();
    }
}

void LayeredView::clearLayerImage(int index) {
    if (Layer *l = layer(index)) {
        l->source = {};
        invalidate(*l, false);
        update();
    }
}

bool LayeredView::hasLayerImage(int index) const {
    const Layer *l = layer(index);
    return l != nullptr && !l->source.isNull();
}

QSize LayeredView::layerSize(int index) const {
    const Layer *l = layer(index);
    return l != nullptr ? l->source.size() : QSize(0, 0);
}

void LayeredView::setLayerPosition(int index, QPoint position) {
    Layer *l = layer(index);
    // An unchanged position causes no repaint.
    if (l == nullptr || l->position == position) {
        return;
    }
    const QRect before = widgetRect(*l);
    l->position = position;
    // Only a visible layer with an image needs repainting. Its old and new widget rectangles are
    // both updated.
    if (l->shown && !l->source.isNull()) {
        // Only the area the layer leaves and the area it covers change.
        update(QRegion(before) + QRegion(widgetRect(*l)));
    }
}

QPoint LayeredView::layerPosition(int index) const {
    const Layer *l = layer(index);
    return l != nullptr ? l->position : QPoint();
}

QRect LayeredView::layerRect(int index) const {
    const Layer *l = layer(index);
    return l != nullptr ? QRect(l->position, l->source.size()) : QRect();
}

void LayeredView::setLayerShown(int index, bool shown) {
    Layer *l = layer(index);
    if (l != nullptr && l->shown != shown) {
        // Only the layer's own area is repainted. The cached images are kept, since showing a
        // layer does not change its pixels.
        l->shown = shown;
        update(widgetRect(*l));
    }
}

bool LayeredView::layerShown(int index) const {
    const Layer *l = layer(index);
    return l != nullptr && l->shown;
}

void LayeredView::setLayerTransparency(int index, bool enabled, Rgb key) {
    Layer *l = layer(index);
    // Changing the key or toggling transparency drops the prepared copy, because it depends on
    // which pixels match the key.
    if (l == nullptr || (l->transparent == enabled && l->key == key)) {
        return;
    }
    l->transparent = enabled;
    l->key = key;
    invalidate(*l, false);
    update(widgetRect(*l));
}

bool LayeredView::layerTransparent(int index) const {
    const Layer *l = layer(index);
    return l != nullptr && l->transparent;
}

Rgb LayeredView::layerKey(int index) const {
    const Layer *l = layer(index);
    return l != nullptr ? l->key : Rgb{};
}

void LayeredView::clearAll() {
    // Clears everything back to Layer defaults: image, position, shown flag and key. refresh also
    // drops the overlays.
    m_base = Layer{};
    m_layers.fill(Layer{});
    refresh();
}

void LayeredView::setDisplaySize(QSize size) {
    // An invalid size makes the board fill the whole contents rectangle again.
    if (size.isValid()) {
        m_displaySize = size;
    } else {
        m_displaySize.reset();
    }
    update();
}

QRect LayeredView::displayRect() const {
    const QRect contents = contentsRect();
    if (!m_displaySize) {
        return contents;
    }
    const QSize size = *m_displaySize;
    // Centred in the contents rectangle. Example: contents 800 wide with a 600-wide display gives
    // x = contents.x + 100. A display larger than the contents gets a negative offset.
    return {contents.x() + (contents.width() - size.width()) / 2,
            contents.y() + (contents.height() - size.height()) / 2, size.width(), size.height()};
}

void LayeredView::setBackground(const QColor &colour) {
    m_background = colour;
    update();
}

void LayeredView::setBorderShown(bool shown) {
    m_borderShown = shown;
    const int margin = shown ? 1 : 0;
    // The 1-pixel margin shrinks contentsRect, and with it the display rectangle and both scales.
    setContentsMargins(margin, margin, margin, margin);
    update();
}

double LayeredView::ScaleWidth() const {
    const int width = baseSize().width();
    // Display pixels per image pixel. Example: a 2000-wide base in a 1000-wide display gives 0.5.
    // Without a base the scale is 1.0.
    return width > 0 ? static_cast<double>(displayRect().width()) / width : 1.0;
}

double LayeredView::ScaleHeight() const {
    const int height = baseSize().height();
    return height > 0 ? static_cast<double>(displayRect().height()) / height : 1.0;
}

int LayeredView::OriginX() const {
    return displayRect().x();
}

int LayeredView::OriginY() const {
    return displayRect().y();
}

QPoint LayeredView::toImage(QPoint widgetPoint) const {
    return {inverse(widgetPoint.x(), ScaleWidth(), OriginX()),
            inverse(widgetPoint.y(), ScaleHeight(), OriginY())};
}

QPoint LayeredView::toWidget(QPoint imagePoint) const {
    return {static_cast<int>(forward(imagePoint.x(), ScaleWidth(), OriginX())),
            static_cast<int>(forward(imagePoint.y(), ScaleHeight(), OriginY()))};
}

int LayeredView::hitTest(QPoint imagePoint) const {
    // Searches from the highest index down, matching the paint order, so the topmost visible layer
    // wins. The base is never hit.
    for (int index = kLayerCount - 1; index >= 0; --index) {
        const Layer &l = m_layers[static_cast<std::size_t>(index)];
        if (l.shown && !l.source.isNull() &&
            QRect(l.position, l.source.size()).contains(imagePoint)) {
            return index;
        }
    }
    return kNoLayer;
}

void LayeredView::drawRubberBand(const std::array<QPoint, 5> &points) {
    // Stays on screen until refresh or the next call.
    m_rubberBand = points;
    update();
}

void LayeredView::drawMagnifier(const QRect &boardRect, QPoint near, const QPolygon &outline) {
    m_magnifier = Magnifier{boardRect, near, outline};
    update();
}

void LayeredView::refresh() {
    m_rubberBand.reset();
    m_magnifier.reset();
    update();
}

QSize LayeredView::scaledSize(QSize imageSize) const {
    // Each side is rounded and kept to at least 1 pixel, so a tiny layer stays visible. Example: 3
    // pixels at scale 0.25 gives 0.75, which rounds to 1.
    if (imageSize.isEmpty()) {
        return {0, 0};
    }
    const auto width = static_cast<int>(std::lround(imageSize.width() * ScaleWidth()));
    const auto height = static_cast<int>(std::lround(imageSize.height() * ScaleHeight()));
    return {std::max(width, 1), std::max(height, 1)};
}

QRect LayeredView::widgetRect(const Layer &l) const {
    // Top-left from forward mapping and size from rounding, so the edge can differ by a pixel from
    // the mapping of the far corner.
    return {toWidget(l.position), scaledSize(l.source.size())};
}

void LayeredView::prepare(Layer &l) const {
    // One pass from the RGB bytes to premultiplied ARGB, key pixels cleared.
    QImage keyed(l.source.size(), QImage::Format_ARGB32_Premultiplied);
    bool anyKey = false;
    for (int y = 0; y < keyed.height(); ++y) {
        // Reads three bytes per pixel, so it relies on the source being a three-byte RGB image.
        const uchar *in = l.source.constScanLine(y);
        auto *out = reinterpret_cast<QRgb *>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x, in += 3) {
            const bool key = in[0] == l.key.r && in[1] == l.key.g && in[2] == l.key.b;
            anyKey = anyKey || key;
            // A key pixel becomes 0, which is fully transparent in premultiplied ARGB.
            out[x] = key ? 0 : qRgb(in[0], in[1], in[2]);
        }
    }
    // Without a key pixel the opaque image blits faster than a blend.
    l.prepared = anyKey ? std::move(keyed) : l.source;
}

void LayeredView::ensureScaled(Layer &l, bool keyed) {
    // Already scaled, or nothing to scale: the cached copy stands.
    if (!l.scaled.isNull() || l.source.isNull()) {
        return;
    }
    if (keyed && l.prepared.isNull()) {
        prepare(l);
    }
    const QImage &image = keyed ? l.prepared : l.source;
    const QSize size = scaledSize(image.size());
    // At scale 1 the image is shared, not resampled.
    if (size == image.size()) {
        l.scaled = image;
    } else {
        // Averaging keeps thin strokes visible when shrinking; enlarging
        // keeps the pixels sharp, as the mouse mapping sees them.
        const bool shrinking = size.width() < image.width() || size.height() < image.height();
        l.scaled = image.scaled(size, Qt::IgnoreAspectRatio,
                                shrinking ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    // Painting converts anything but the 32-bit formats on every paint.
    if (l.scaled.format() != QImage::Format_RGB32 &&
        l.scaled.format() != QImage::Format_ARGB32_Premultiplied) {
        l.scaled.convertTo(QImage::Format_RGB32);
    }
}

void LayeredView::invalidate(Layer &l, bool keepPrepared) {
    // keepPrepared is true only for display resizes, since the key mask does not depend on the
    // scale.
    l.scaled = {};
    if (!keepPrepared) {
        l.prepared = {};
    }
}

void LayeredView::paintEvent(QPaintEvent *event) {
    const QRect area = displayRect();
    // A new display size drops every scaled copy but keeps the prepared ones.
    if (area.size() != m_scaledFor) {
        m_scaledFor = area.size();
        invalidate(m_base, true);
        for (Layer &l : m_layers) {
            invalidate(l, true);
        }
    }

    QPainter painter(this);
    const QColor background =
        m_background.isValid() ? m_background : palette().color(QPalette::Window);
    // With a base, only the area outside the display rectangle is filled. Without one, the whole
    // region is filled, since WA_OpaquePaintEvent leaves it uncleared.
    QRegion uncovered = event->region();
    if (!m_base.source.isNull()) {
        uncovered -= QRegion(area);
    }
    for (const QRect &r : uncovered) {
        painter.fillRect(r, background);
    }
    if (!m_base.source.isNull()) {
        ensureScaled(m_base, false);
        painter.drawImage(area.topLeft(), m_base.scaled);
    }

    painter.save();
    // Layers are clipped to the display rectangle, so one placed past the board edge does not
    // paint over the background.
    painter.setClipRect(area, Qt::IntersectClip);
    // Drawn in index order, so a higher index lies on top, as hitTest assumes.
    for (Layer &l : m_layers) {
        if (!l.shown || l.source.isNull()) {
            continue;
        }
        ensureScaled(l, l.transparent);
        painter.drawImage(toWidget(l.position), l.scaled);
    }
    painter.restore();

    // The magnifier is drawn above the layers, and the rubber band above the magnifier.
    if (m_magnifier) {
        paintMagnifier(painter);
    }
    if (m_rubberBand) {
        painter.setPen(QPen(Qt::red, 1, Qt::SolidLine));
        painter.drawPolyline(m_rubberBand->data(), static_cast<int>(m_rubberBand->size()));
    }
    if (m_borderShown) {
        painter.setPen(palette().color(QPalette::Dark));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void LayeredView::paintMagnifier(QPainter &painter) {
    const QRect board = m_magnifier->boardRect;
    // Nothing is drawn without a base or with an empty board rectangle.
    if (board.isEmpty() || m_base.source.isNull()) {
        return;
    }
    // The board as the display composes it, but at the image's own
    // resolution: the projection, the handwriting and the marks around the
    // corner are all there to lay the corner on.
    QImage pixels(board.size(), QImage::Format_RGB32);
    pixels.fill(m_background.isValid() ? m_background : palette().color(QPalette::Window));
    {
        QPainter copy(&pixels);
        copy.translate(-board.topLeft());
        // Parts of the board rectangle outside the base keep the background fill, because layers
        // are clipped there too.
        copy.setClipRect(board.intersected(m_base.source.rect()));
        copy.drawImage(board.topLeft(), m_base.source, board);
        for (Layer &l : m_layers) {
            if (!l.shown || l.source.isNull()) {
                continue;
            }
            if (l.transparent && l.prepared.isNull()) {
                prepare(l);
            }
            copy.drawImage(l.position, l.transparent ? l.prepared : l.source);
        }
    }

    // Beside the pointer, on whichever side keeps it within the widget.
    const QSize size = board.size() * kMagnification;
    const QPoint near = m_magnifier->near;
    int left = near.x() + kMagnifierGap;
    int top = near.y() + kMagnifierGap;
    // Flips to the other side of the pointer when the loupe would pass the widget edge. Example: a
    // 20×15 board makes an 80×60 loupe. At near.x = 700 in a 750-wide widget, 716 + 80 > 750, so
    // left becomes 700 − 16 − 80 = 604.
    if (left + size.width() > width()) {
        left = near.x() - kMagnifierGap - size.width();
    }
    if (top + size.height() > height()) {
        top = near.y() - kMagnifierGap - size.height();
    }
    const QRect target(QPoint(left, top), size);
    painter.save();
    // No smoothing, so each image pixel shows as a sharp 4×4 block.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, pixels);
    if (!m_magnifier->outline.isEmpty()) {
        // Through the middle of the magnified pixels, clipped to the loupe.
        painter.save();
        painter.setClipRect(target);
        painter.translate(target.topLeft());
        painter.scale(kMagnification, kMagnification);
        // The half-pixel shift puts the outline's vertices on pixel centres. The cosmetic pen
        // stays 2 widget pixels wide despite the scale of 4.
        painter.translate(QPointF(0.5, 0.5) - QPointF(board.topLeft()));
        QPen pen(Qt::red, 2);
        pen.setCosmetic(true);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolygon(m_magnifier->outline);
        painter.restore();
    }
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    // The frame runs along the loupe's top-left edge, one pixel outside it.
    painter.drawRect(target.adjusted(-1, -1, 0, 0));
    painter.restore();
}

QPoint LayeredView::eventPoint(const QMouseEvent *event) const {
    const QPointF position = event->position();
    // floor, so a fractional position left of or above the widget maps to −1, not 0.
    return toImage(QPoint(static_cast<int>(std::floor(position.x())),
                          static_cast<int>(std::floor(position.y()))));
}

void LayeredView::mousePressEvent(QMouseEvent *event) {
    const QPoint point = eventPoint(event);
    event->accept();
    // Press and release report the hit layer. Moves report only buttons and position.
    emit imageMousePressed(hitTest(point), event->button(), point.x(), point.y());
}

void LayeredView::mouseMoveEvent(QMouseEvent *event) {
    const QPoint point = eventPoint(event);
    event->accept();
    emit imageMouseMoved(event->buttons(), point.x(), point.y());
}

void LayeredView::mouseReleaseEvent(QMouseEvent *event) {
    const QPoint point = eventPoint(event);
    event->accept();
    emit imageMouseReleased(hitTest(point), event->button(), point.x(), point.y());
}

void LayeredView::leaveEvent(QEvent *event) {
    QWidget::leaveEvent(event);
    // Emitted after QWidget's own handling.
    emit mouseLeft();
}

} // namespace r57::image
