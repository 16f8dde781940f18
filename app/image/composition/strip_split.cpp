/*
 * Cuts a strip-mode image into full-width header, body and footer strips; the header takes
 * whatever rows are left above the fixed body.
 */
#include "image/composition/strip_split.h"

#include "image/pixels/cut_rect.h"

namespace r57::image {

bool splitStrips(const Raster &whole, int footerHeight, StripSplit &out) {
    if (whole.empty() || footerHeight < 0)
        return false;
    // Uses 64-bit arithmetic so that a huge footer height cannot overflow; for example, 2000 rows
    // with a footer of 100 put the header at rows 0..171, the body at 172..1899 and the footer at
    // 1900..1999.
    const long long header = static_cast<long long>(whole.height()) - footerHeight - kBodyRows;
    if (header < 0)
        return false;
    const int h = static_cast<int>(header);
    const int w = whole.width();
    StripSplit split;
    split.headerHeight = h;
    split.header = cutRect(whole, {0, 0, w, h});
    split.body = cutRect(whole, {0, h, w, h + kBodyRows});
    split.footer = cutRect(whole, {0, h + kBodyRows, w, whole.height()});
    out = std::move(split);
    return true;
}

} // namespace r57::image
