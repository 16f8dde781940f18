#include "output_image.h"

#include "image/resize.h"

#include <cmath>

namespace r57::output {

namespace {

// Larger sides are not a board image; refusing them keeps a corrupt size
// from turning into a huge allocation.
constexpr double kLargestSide = 65535.0;

bool usableSide(double side) {
    return std::isfinite(side) && side >= 1.0 && side <= kLargestSide;
}

} // namespace

image::Raster PrepareOutputImage(const image::Raster &image, double loadedWidth,
                                 double loadedHeight, std::string_view modelVariant,
                                 bool aspectSqueezed) {
    const double width =
        modelVariant == "W" && aspectSqueezed ? loadedWidth * 3 * 0.25 : loadedWidth;
    if (image.empty() || !usableSide(std::trunc(width)) || !usableSide(std::trunc(loadedHeight))) {
        return {};
    }
    return image::resize(image, static_cast<int>(width), static_cast<int>(loadedHeight));
}

} // namespace r57::output
