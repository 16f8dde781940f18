/*
 * Decodes a simple PNG into an RGB raster. The file is read and inflated into filtered rows, and
 * each row is unfiltered against the previous unfiltered row, then stored as RGB. On any read,
 * inflate or allocation failure it returns false and leaves `out` untouched.
 */
#include "image/codec_adapters.h"
#include "image/convert_to_rgb.h"
#include "image/png_chunks.h"
#include "image/png_unfilter.h"

#include <new>
#include <vector>

namespace r57::image::detail {

bool readPngFast(std::FILE *file, Raster &out) {
    try {
        std::vector<std::uint8_t> filtered;
        PngHeader h;
        {
            SimplePng png;
            if (!readSimplePng(file, png) || !inflateSimplePng(png, filtered))
                return false;
            h = png.header;
        } // the compressed data is freed before the pixels are allocated
        const int w = static_cast<int>(h.width);
        const int height = static_cast<int>(h.height);
        const std::size_t n = h.rowBytes();
        Raster image(w, height);
        const std::vector<std::uint8_t> zeros(n, 0);
        const PixelLayout layout = h.channels == 1   ? PixelLayout::Grey
                                   : h.channels == 2 ? PixelLayout::GreyAlpha
                                                     : PixelLayout::Rgba;
        // The first row is unfiltered against all zeros, which is what PNG filters assume above
        // the image.
        const std::uint8_t *prior = zeros.data();
        for (int y = 0; y < height; ++y) {
            // Each inflated row is 1 + n bytes: the filter type byte, then n filtered bytes.
            std::uint8_t *row = filtered.data() + (1 + n) * static_cast<std::size_t>(y);
            if (h.channels == 3) {
                // RGB goes straight into the raster, whose rows are the priors.
                unfilterRow(row[0], row + 1, prior, image.row(y), n, 3);
                prior = image.row(y);
            } else {
                // Other layouts are unfiltered in place, so the unfiltered bytes stay in the
                // buffer as the next row's prior until conversion has read them.
                unfilterRow(row[0], row + 1, prior, row + 1, n, h.channels);
                prior = row + 1;
                convertRowToRgb(row + 1, layout, w, image.row(y));
            }
        }
        out = std::move(image);
        return true;
    } catch (const std::bad_alloc &) {
        return false; // libpng gets its turn and reports it
    }
}

} // namespace r57::image::detail
