/*
 * Works out an output size from the loaded dimensions and the model variant, then resamples a
 * raster to it; empty sources and unusable sizes give an empty raster. Both overloads share
 * outputSize, and only the rvalue one can hand its input back unchanged.
 */
#include "output_image.h"

#include "image/pixels/resize.h"

#include <cmath>
#include <utility>

namespace r57::output {

namespace {

// Larger sides are not a board image; refusing them keeps a corrupt size
// from turning into a huge allocation.
constexpr double kLargestSide = 65535.0;

bool usableSide(double side) {
    return std::isfinite(side) && side >= 1.0 && side <= kLargestSide;
}

// The output's width and height, or false when unusable.
bool outputSize(const image::Raster &image, double loadedWidth, double loadedHeight,
                std::string_view modelVariant, bool aspectSqueezed, int &width, int &height) {
    // Example: loaded width 1000.7 for "W" squeezed gives 750.525. The check truncates this to
    // 750, and the int cast below truncates the same way, so the width is 750. Any variant other
    // than exactly "W" keeps the loaded width.
    const double w = modelVariant == "W" && aspectSqueezed ? loadedWidth * 3 * 0.25 : loadedWidth;
    if (image.empty() || !usableSide(std::trunc(w)) || !usableSide(std::trunc(loadedHeight))) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(loadedHeight);
    return true;
}

} // namespace

image::Raster PrepareOutputImage(const image::Raster &image, double loadedWidth,
                                 double loadedHeight, std::string_view modelVariant,
                                 bool aspectSqueezed) {
    int width = 0;
    int height = 0;
    if (!outputSize(image, loadedWidth, loadedHeight, modelVariant, aspectSqueezed, width,
                    height)) {
        return {};
    }
    return image::resize(image, width, height);
}

image::Raster PrepareOutputImage(image::Raster &&image, double loadedWidth, double loadedHeight,
                                 std::string_view modelVariant, bool aspectSqueezed) {
    int width = 0;
    int height = 0;
    if (!outputSize(image, loadedWidth, loadedHeight, modelVariant, aspectSqueezed, width,
                    height)) {
        return {};
    }
    // At the same size the pixels move out untouched; otherwise resize reads from `image`, which
    // is left intact.
    if (width == image.width() && height == image.height()) {
        return std::move(image);
    }
    return image::resize(image, width, height);
}

} // namespace r57::output
