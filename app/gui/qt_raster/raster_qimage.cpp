/*
 * Converts between Raster and QImage as 24-bit RGB, copying row by row. An empty raster becomes a
 * null image, and a null image becomes an empty raster.
 */
#include "raster_qimage.h"

#include <cstring>

namespace r57::image {

QImage toQImage(const Raster &raster) {
    if (raster.empty()) {
        return {};
    }
    QImage image(raster.width(), raster.height(), QImage::Format_RGB888);
    const auto rowBytes = static_cast<std::size_t>(raster.width()) * 3;
    for (int y = 0; y < raster.height(); ++y) {
        // The copy goes row by row because QImage pads each scanline to four bytes: a width of 5
        // has 15 pixel bytes in a 16-byte scanline.
        std::memcpy(image.scanLine(y), raster.row(y), rowBytes);
    }
    return image;
}

Raster fromQImage(const QImage &image) {
    if (image.isNull()) {
        return {};
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Raster raster(rgb.width(), rgb.height());
    const auto rowBytes = static_cast<std::size_t>(rgb.width()) * 3;
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(raster.row(y), rgb.constScanLine(y), rowBytes);
    }
    return raster;
}

} // namespace r57::image
