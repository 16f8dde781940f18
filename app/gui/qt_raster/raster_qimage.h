#pragma once
// The one conversion between the plain raster and QImage.
#include "raster/raster.h"

#include <QImage>

namespace r57::image {

QImage toQImage(const Raster &raster);
Raster fromQImage(const QImage &image);

} // namespace r57::image
