/*
 * Undoes the PNG row filters: unfilterRow picks a template instance by pixel size, and each
 * instance adds to every filtered byte a predictor taken from the left pixel already written to
 * out, the row above in prior, or both. The first pixel has no left neighbour, so it is handled
 * apart.
 */
#include "image/codecs/png_unfilter.h"

#include <cstdlib>
#include <cstring>

namespace r57::image::detail {
namespace {

// Paeth predictor, with a the left byte, b the one above and c the upper left: it picks whichever
// is nearest a + b - c, ties going to a, then b. Example: a 10, b 20, c 15 gives pa 5, pb 5, pc 0,
// so 15.
inline std::uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    const int bc = pb <= pc ? b : c;
    return static_cast<std::uint8_t>(pa <= pb && pa <= pc ? a : bc);
}

// The pixel size is a template argument so that the left neighbour's
// offset is a constant in the loops.
template <int Bpp>
void unfilter(int filter, const std::uint8_t *in, const std::uint8_t *prior, std::uint8_t *out,
              std::size_t n) {
    // The first pixel's bytes, clipped to n so that a row narrower than one pixel is not overrun.
    const std::size_t lead = n < Bpp ? n : Bpp;
    switch (filter) {
    case 0:
        if (out != in)
            std::memmove(out, in, n);
        return;
    case 1:
        if (out != in)
            std::memmove(out, in, lead);
        // Each byte reads out[i - Bpp], which is already unfiltered, so the loop must run
        // forwards.
        for (std::size_t i = Bpp; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + out[i - Bpp]);
        return;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + prior[i]);
        return;
    case 3:
        for (std::size_t i = 0; i < lead; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + (prior[i] >> 1));
        // The sum is taken in int before halving: 200 and 100 give 150, not a wrapped value.
        for (std::size_t i = Bpp; i < n; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + ((out[i - Bpp] + prior[i]) >> 1));
        return;
    default:
        // For the first pixel the left and upper-left bytes count as zero, so Paeth reduces to the
        // byte above.
        for (std::size_t i = 0; i < lead; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] + prior[i]);
        for (std::size_t i = Bpp; i < n; ++i)
            out[i] =
                static_cast<std::uint8_t>(in[i] + paeth(out[i - Bpp], prior[i], prior[i - Bpp]));
        return;
    }
}

} // namespace

void unfilterRow(int filter, const std::uint8_t *in, const std::uint8_t *prior, std::uint8_t *out,
                 std::size_t rowBytes, int bytesPerPixel) {
    switch (bytesPerPixel) {
    case 1:
        unfilter<1>(filter, in, prior, out, rowBytes);
        break;
    case 2:
        unfilter<2>(filter, in, prior, out, rowBytes);
        break;
    case 3:
        unfilter<3>(filter, in, prior, out, rowBytes);
        break;
    // Any other size is taken as four bytes.
    default:
        unfilter<4>(filter, in, prior, out, rowBytes);
        break;
    }
}

} // namespace r57::image::detail
