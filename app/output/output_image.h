#pragma once
// Output sizing: a saved or printed file has the loaded image's own size, or
// three quarters of its width for a wide ("W") board shown squeezed, whatever
// the window's zoom. Plain function, any thread.
#include "raster/raster.h"

#include <string_view>

namespace r57::output {

// Scales `image` to the loaded width x height (each truncated toward zero;
// the width times 0.75 for model variant "W" with `aspectSqueezed`). Returns
// an empty raster when the source is empty or a target side is below 1 or
// not finite.
image::Raster PrepareOutputImage(const image::Raster &image, double loadedWidth,
                                 double loadedHeight, std::string_view modelVariant,
                                 bool aspectSqueezed);
// The same, handing `image` itself on when it already has the output's size
// (a board image saved at its own size: no copy of the pixels).
image::Raster PrepareOutputImage(image::Raster &&image, double loadedWidth, double loadedHeight,
                                 std::string_view modelVariant, bool aspectSqueezed);

} // namespace r57::output
