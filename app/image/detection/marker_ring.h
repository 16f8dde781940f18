#pragma once
// The picture of one ring mark: a ring of width k in the mark colour with a
// one-pixel outline on both edges, on the key colour that the window leaves
// out. Drawn pixel by pixel without smoothing so that the key colour and the
// ring never blend.
#include "raster/raster.h"

namespace r57::image {

inline constexpr Rgb MarkerKeyColour{255, 255, 0};

// White outline for a black mark, black for every other colour.
Rgb markerOutlineColour(Rgb markColour);

// A d x d picture.
Raster renderMarkerRing(int d, int k, Rgb markColour);

} // namespace r57::image
