#pragma once
// Whitening of the board body (conventions in board_image.h): paper that is
// nearly white becomes pure white, which later counts as transparent.
#include "raster/raster.h"

namespace r57::image {

inline constexpr int kWhitenThreshold = 180;

// Every pixel whose three channels are all above kWhitenThreshold becomes
// (255, 255, 255); the others stay. In place.
void WhitenBoardImage(Raster &body);

} // namespace r57::image
