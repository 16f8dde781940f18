#pragma once
// What the clipboard and a drag offer for an image. GUI thread only.
#include <QImage>
#include <QPixmap>

#include <filesystem>

class QMimeData;

namespace r57::share {

// The image as image/png, encoded only when a program asks for it, and as
// Qt's own image (which Qt converts to other types on request); with `file`
// not empty, also that file as text/uri-list. The caller owns the result
// until it hands it to the clipboard or a drag.
QMimeData *imageMimeData(const QImage &image, const std::filesystem::path &file = {});

// A small picture of `image` to show under the pointer while it is dragged.
QPixmap dragPreview(const QImage &image);

// Drags `data` (taken) from `source` with dragPreview(image) under the
// pointer, as a copy; returns when the drop is done or cancelled.
Qt::DropAction dragImage(QObject *source, QMimeData *data, const QImage &image);

} // namespace r57::share
