/*
 * Applies a 3x3 convolution to 24-bit RGB rasters, repeating edge pixels beyond the border.
 * convolve3x3 chooses between two paths. The fast path handles non-negative kernels whose
 * worst-case sum fits in 15 bits: it uses 16-bit sums over a ring of three padded rows. The
 * general path uses 64-bit sums and per-pixel clamped indices. A divisor of 0 counts as 1. Both
 * paths divide with truncation and clamp each result to 0..255.
 */
#include "image/convolve.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace r57::image {
namespace {

// Copies row y of src into buf with one repeated edge pixel on each side, so
// the inner loops need no edge tests.
void padRow(const Raster &src, int y, std::vector<std::uint8_t> &buf) {
    // n is the row's length in bytes; buf must hold n + 6 bytes, one extra pixel on each side.
    const std::size_t n = 3 * static_cast<std::size_t>(src.width());
    const std::uint8_t *r = src.row(y);
    std::memcpy(buf.data() + 3, r, n);
    std::memcpy(buf.data(), r, 3);
    // r + n - 3 is the last pixel of the row; callers pass only non-empty rasters, so it exists.
    std::memcpy(buf.data() + 3 + n, r + n - 3, 3);
}

// Exact division of 0 <= s < 2^15 by d through a 16-bit multiply-high, which
// vectorises; verified for every s the kernel can produce.
struct Divider16 {
    std::uint32_t multiplier = 0;
    int shift = 0;
    bool ok = false;

    // Chooses k = 15 + ceil(log2 d) and multiplier = ceil(2^k / d); then (s * multiplier) >> k
    // should equal s / d. For d = 9 this gives k = 19, multiplier 58255 and shift 3: s = 9 gives 1
    // and s = 8 gives 0.
    Divider16(int d, int maxSum) {
        // d = 1 has its own copy loop, and sums of 2^15 or more would not fit the 16-bit
        // accumulators; in both cases ok stays false.
        if (d < 2 || maxSum >= (1 << 15))
            return;
        int l = 0;
        while ((1 << l) < d)
            ++l;
        const int k = 15 + l;
        multiplier = static_cast<std::uint32_t>(((1ull << k) + static_cast<unsigned>(d) - 1) /
                                                static_cast<unsigned>(d));
        // The multiplier must fit in 16 bits and the extra shift must not be negative.
        if (multiplier >= (1u << 16) || k < 16)
            return;
        shift = k - 16;
        // Checks every sum the kernel can reach; on any mismatch ok stays false, and the caller
        // falls back to plain division.
        for (int s = 0; s <= maxSum; ++s)
            if (static_cast<int>(((static_cast<std::uint32_t>(s) * multiplier) >> 16) >> shift) !=
                s / d)
                return;
        ok = true;
    }
};

// Non-negative weights whose sums stay below 2^15: 16-bit lanes.
void convolveSmall(const Raster &src, Raster &dst, const int *w, int d, int maxSum) {
    const int width = src.width();
    const int height = src.height();
    const std::size_t n = 3 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> rows[3];
    for (auto &r : rows)
        r.resize(n + 6);
    // Holds the sums of one output row; 16 bits are enough because the caller guarantees maxSum <
    // 2^15.
    std::vector<std::uint16_t> acc(n);
    const Divider16 div(d, maxSum);
    const std::uint16_t w0 = static_cast<std::uint16_t>(w[0]),
                        w1 = static_cast<std::uint16_t>(w[1]),
                        w2 = static_cast<std::uint16_t>(w[2]),
                        w3 = static_cast<std::uint16_t>(w[3]),
                        w4 = static_cast<std::uint16_t>(w[4]),
                        w5 = static_cast<std::uint16_t>(w[5]),
                        w6 = static_cast<std::uint16_t>(w[6]),
                        w7 = static_cast<std::uint16_t>(w[7]),
                        w8 = static_cast<std::uint16_t>(w[8]);
    // The top and middle slots both hold row 0, which repeats the first row above the image.
    padRow(src, 0, rows[0]);
    padRow(src, 0, rows[1]);
    // A one-row image also repeats that row below itself.
    if (height > 1)
        padRow(src, 1, rows[2]);
    else
        rows[2] = rows[1];
    int top = 0, mid = 1, bot = 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *a = rows[top].data() + 3;
        const std::uint8_t *b = rows[mid].data() + 3;
        const std::uint8_t *c = rows[bot].data() + 3;
        std::uint16_t *s = acc.data();
        // i indexes bytes, so i - 3 and i + 3 are the same channel of the left and right
        // neighbours; the pointers start 3 bytes into the padded buffers, so these reads stay
        // inside them.
        for (std::size_t i = 0; i < n; ++i)
            s[i] = static_cast<std::uint16_t>(w0 * a[i - 3] + w1 * a[i] + w2 * a[i + 3] +
                                              w3 * b[i - 3] + w4 * b[i] + w5 * b[i + 3] +
                                              w6 * c[i - 3] + w7 * c[i] + w8 * c[i + 3]);
        std::uint8_t *o = dst.row(y);
        // With divisor 1 a sum can exceed 255, for example nine weights of 1 over white pixels
        // give 2295, so the result is clamped.
        if (d == 1) {
            for (std::size_t i = 0; i < n; ++i)
                o[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(s[i], 255));
        } else if (div.ok) {
            const std::uint32_t m = div.multiplier;
            const int sh = div.shift;
            for (std::size_t i = 0; i < n; ++i) {
                // s[i] is below 2^15 and m below 2^16, so their product fits in 32 bits.
                std::uint16_t q = static_cast<std::uint16_t>(((s[i] * m) >> 16) >> sh);
                o[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(q, 255));
            }
        } else {
            for (std::size_t i = 0; i < n; ++i)
                o[i] = static_cast<std::uint8_t>(std::min(s[i] / d, 255));
        }
        // Rotate: the next output row needs rows y, y + 1, y + 2 (clamped).
        top = mid;
        mid = bot;
        // The bottom slot takes over the slot of the row that just dropped out of the window.
        bot = (bot + 1) % 3;
        if (y + 2 < height)
            padRow(src, y + 2, rows[bot]);
        else
            rows[bot] = rows[mid];
    }
}

// Any weights: 64-bit sums, truncating division.
void convolveAny(const Raster &src, Raster &dst, const int *w, long long d) {
    const int width = src.width();
    const int height = src.height();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *r[3] = {src.row(std::max(y - 1, 0)), src.row(y),
                                    src.row(std::min(y + 1, height - 1))};
        std::uint8_t *o = dst.row(y);
        for (int x = 0; x < width; ++x) {
            const int xs[3] = {std::max(x - 1, 0), x, std::min(x + 1, width - 1)};
            for (int ch = 0; ch < 3; ++ch) {
                long long s = 0;
                for (int j = 0; j < 3; ++j)
                    for (int i = 0; i < 3; ++i)
                        s += static_cast<long long>(w[3 * j + i]) * r[j][3 * xs[i] + ch];
                // Division truncates toward zero for negative sums too, and a negative divisor is
                // allowed; the clamp then maps the result into 0..255.
                long long q = s / d;
                o[3 * x + ch] = static_cast<std::uint8_t>(std::clamp(q, 0ll, 255ll));
            }
        }
    }
}

} // namespace

// An empty source gives an empty raster.
Raster convolve3x3(const Raster &src, const Kernel3x3 &kernel) {
    if (src.empty())
        return {};
    Raster dst(src.width(), src.height());
    long long d = kernel.divisor == 0 ? 1 : kernel.divisor;
    int w[9];
    bool nonNegative = true;
    long long sum = 0;
    for (int i = 0; i < 9; ++i) {
        w[i] = kernel.weights[static_cast<std::size_t>(i)];
        nonNegative = nonNegative && w[i] >= 0;
        sum += std::llabs(w[i]);
    }
    // 255 times the sum of the weights is the largest possible sum for non-negative weights. The
    // default kernel of nine 1s with divisor 9 gives 2295 and takes the fast path; any negative
    // weight or negative divisor takes the general path.
    if (nonNegative && d > 0 && 255 * sum < (1 << 15))
        convolveSmall(src, dst, w, static_cast<int>(d), static_cast<int>(255 * sum));
    else
        convolveAny(src, dst, w, d);
    return dst;
}

} // namespace r57::image
