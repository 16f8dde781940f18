#pragma once
// Merging the layers into one image (conventions in board_image.h).
#include "image/composition/composition.h"

namespace r57::image {

inline constexpr int kComposeOk = 0;
inline constexpr int kComposeNothing = 1; // no projection with handwriting, no strips
inline constexpr int kComposeFailed = -1; // an overlay could not be made (out of memory)

// The merged image has the base image's size: the board outside the
// projection area, the projection inside it, and over the projection the
// handwriting (every body pixel that is not pure white); in strip mode the
// header and footer strips on top. `out` changes only on kComposeOk.
int ComposeLayers(const Composition &composition, Raster &out);

} // namespace r57::image
