/*
 * Builds the QMimeData that is offered for an image and runs a drag with it. PngMimeData stores
 * the QImage as Qt image data, lists image/png first, and encodes PNG only on the first request,
 * into a mutable cache. imageMimeData adds a file URL when a path is given. dragImage gives the
 * data to a QDrag with a scaled preview and the hot spot at its centre, and allows only a copy.
 */
#include "image_mime_data.h"

#include <QBuffer>
#include <QDrag>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

namespace r57::share {

namespace {

const QString kPng = QStringLiteral("image/png");

// Lists image/png first (receivers often take the first type they know)
// and encodes it once, when it is first asked for: copying a large image
// costs nothing until someone pastes it.
class PngMimeData : public QMimeData {
public:
    explicit PngMimeData(const QImage &image) : m_image(image) { setImageData(image); }

    QStringList formats() const override {
        QStringList list = QMimeData::formats();
        list.prepend(kPng);
        return list;
    }

protected:
    QVariant retrieveData(const QString &mimeType, QMetaType type) const override {
        if (mimeType != kPng)
            return QMimeData::retrieveData(mimeType, type);
        // An empty cache means not yet encoded or a failed encoding; a failure is cleared, so each
        // later request tries again and returns empty data.
        if (m_png.isEmpty()) {
            QBuffer buffer(&m_png);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "png");
            if (!writer.write(m_image))
                m_png.clear();
        }
        return m_png;
    }

private:
    QImage m_image;
    mutable QByteArray m_png;
};

} // namespace

QMimeData *imageMimeData(const QImage &image, const std::filesystem::path &file) {
    auto *data = new PngMimeData(image);
    if (!file.empty())
        data->setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    return data;
}

QPixmap dragPreview(const QImage &image) {
    // For example, a 1920 x 1080 image becomes 128 x 72, because KeepAspectRatio fits the longer
    // side to 128.
    constexpr int kSide = 128;
    if (image.isNull())
        return {};
    return QPixmap::fromImage(
        image.scaled(kSide, kSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

Qt::DropAction dragImage(QObject *source, QMimeData *data, const QImage &image) {
    auto *drag = new QDrag(source);
    drag->setMimeData(data);
    const QPixmap preview = dragPreview(image);
    drag->setPixmap(preview);
    // Centres the preview under the pointer, at (64, 36) in the example above; a null preview
    // gives (0, 0).
    drag->setHotSpot(QPoint(preview.width() / 2, preview.height() / 2));
    // Blocks until the drop or cancel, with copy as both the only supported action and the
    // default.
    return drag->exec(Qt::CopyAction, Qt::CopyAction);
}

} // namespace r57::share
