#pragma once
// Split of a strip-mode board image (conventions in board_image.h): a header
// strip, a body of exactly kBodyRows rows and a footer strip, all over the
// full width, stacked top to bottom.
#include "raster/raster.h"

namespace r57::image {

inline constexpr int kBodyRows = 1728;

struct StripSplit {
    Raster header; // rows 0 .. headerHeight - 1
    Raster body;   // the kBodyRows rows below the header
    Raster footer; // the last footerHeight rows
    int headerHeight = 0;
};

// headerHeight := image height - footerHeight - kBodyRows. False (and `out`
// untouched) when the footer height is negative or the image is too short
// to hold a body of kBodyRows rows and the footer.
bool splitStrips(const Raster &whole, int footerHeight, StripSplit &out);

} // namespace r57::image
