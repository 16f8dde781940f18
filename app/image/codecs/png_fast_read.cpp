#include "image/codecs/codec_adapters.h"
#include "image/codecs/png_chunks.h"
#include "image/codecs/png_unfilter.h"
#include "image/pixels/convert_to_rgb.h"

#include <new>
#include <vector>

namespace r57::image::detail {

bool readPngFast(std::FILE *file, Raster &out) {
    try {
        Raster::Bytes filtered;
        PngHeader h;
        {
            SimplePng png;
            if (!readSimplePng(file, png) || !inflateSimplePng(png, filtered))
                return false;
            h = png.header;
        } // the compressed data is freed before any more pixels are allocated
        const int w = static_cast<int>(h.width);
        const int height = static_cast<int>(h.height);
        const std::size_t n = h.rowBytes();
        const std::vector<std::uint8_t> zeros(n, 0);
        const std::uint8_t *prior = zeros.data();
        if (h.channels == 3) {
            // Unfiltered in place, each row moved down over its own filter
            // byte and those of the rows above: row y goes from
            // y * (n + 1) + 1 to y * n, never ahead of what is still to be
            // read, and the buffer becomes the raster's.
            std::uint8_t *bytes = filtered.data();
            for (std::size_t y = 0; y < h.height; ++y) {
                const std::uint8_t *row = bytes + (1 + n) * y;
                std::uint8_t *to = bytes + n * y;
                unfilterRow(row[0], row + 1, prior, to, n, 3);
                prior = to;
            }
            Raster image = Raster::adopt(w, height, std::move(filtered));
            if (image.empty())
                return false;
            out = std::move(image);
            return true;
        }
        Raster image(w, height, Raster::Unfilled{});
        const PixelLayout layout = h.channels == 1   ? PixelLayout::Grey
                                   : h.channels == 2 ? PixelLayout::GreyAlpha
                                                     : PixelLayout::Rgba;
        for (int y = 0; y < height; ++y) {
            std::uint8_t *row = filtered.data() + (1 + n) * static_cast<std::size_t>(y);
            unfilterRow(row[0], row + 1, prior, row + 1, n, h.channels);
            prior = row + 1;
            convertRowToRgb(row + 1, layout, w, image.row(y));
        }
        out = std::move(image);
        return true;
    } catch (const std::bad_alloc &) {
        return false; // libpng gets its turn and reports it
    }
}

} // namespace r57::image::detail
