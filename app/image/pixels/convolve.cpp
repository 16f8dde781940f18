/*
 * Applies a 3 x 3 kernel with replicated edges through one of two routes chosen by convolve3x3.
 * When all weights are non-negative and every possible sum stays below 2^15, convolveSmall works
 * in 16-bit lanes on three source rows held in a ring. There, a kernel that factors as an outer
 * product runs as a row pass plus a column pass, and any other as a nine-tap sum. The quotient
 * comes from a verified multiply-high when Divider16 finds one. Every other kernel goes through
 * convolveAny with 64-bit sums.
 */
#include "image/pixels/convolve.h"

#include "image/pixels/simd_clones.h"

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
    // buf must hold n + 6 bytes, and the source needs at least one pixel because the edge copies
    // read its first and last pixel.
    const std::size_t n = 3 * static_cast<std::size_t>(src.width());
    const std::uint8_t *r = src.row(y);
    std::memcpy(buf.data() + 3, r, n);
    std::memcpy(buf.data(), r, 3);
    std::memcpy(buf.data() + 3 + n, r + n - 3, 3);
}

// Exact division of 0 <= s < 2^15 by d through a 16-bit multiply-high, which
// vectorises; verified for every s the kernel can produce.
struct Divider16 {
    std::uint32_t multiplier = 0;
    int shift = 0;
    bool ok = false;

    Divider16(int d, int maxSum) {
        // Divisors below 2, and sums of 2^15 or more, leave ok false; storeRow then divides
        // directly.
        if (d < 2 || maxSum >= (1 << 15))
            return;
        // Example d = 9: l = 4, k = 19, multiplier = ceil(2^19 / 9) = 58255, shift = 3. For the
        // default kernel's largest sum 2295, (2295 * 58255) >> 16 = 2040 and 2040 >> 3 = 255 =
        // 2295 / 9.
        int l = 0;
        while ((1 << l) < d)
            ++l;
        const int k = 15 + l;
        multiplier = static_cast<std::uint32_t>(((1ull << k) + static_cast<unsigned>(d) - 1) /
                                                static_cast<unsigned>(d));
        if (multiplier >= (1u << 16) || k < 16)
            return;
        shift = k - 16;
        // The rounded-up multiplier is trusted only after every sum from 0 to maxSum matches true
        // division; one mismatch leaves ok false.
        for (int s = 0; s <= maxSum; ++s)
            if (static_cast<int>(((static_cast<std::uint32_t>(s) * multiplier) >> 16) >> shift) !=
                s / d)
                return;
        ok = true;
    }
};

// The hot loops, each compiled for the baseline and for AVX2.

// s[i] = sum of the nine weighted neighbours, 16-bit lanes.
R57_VECTOR_CLONES
void sumNine(const std::uint8_t *a, const std::uint8_t *b, const std::uint8_t *c,
             const std::uint16_t *w, std::uint16_t *s, std::size_t n) {
    const std::uint16_t w0 = w[0], w1 = w[1], w2 = w[2], w3 = w[3], w4 = w[4], w5 = w[5], w6 = w[6],
                        w7 = w[7], w8 = w[8];
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::uint16_t>(w0 * a[i - 3] + w1 * a[i] + w2 * a[i + 3] +
                                          w3 * b[i - 3] + w4 * b[i] + w5 * b[i + 3] +
                                          w6 * c[i - 3] + w7 * c[i] + w8 * c[i + 3]);
}

// h[i] = v0 p[i - 3] + v1 p[i] + v2 p[i + 3]
R57_VECTOR_CLONES
void sumRow(const std::uint8_t *p, std::uint16_t v0, std::uint16_t v1, std::uint16_t v2,
            std::uint16_t *h, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        h[i] = static_cast<std::uint16_t>(v0 * p[i - 3] + v1 * p[i] + v2 * p[i + 3]);
}

// s[i] = u0 a[i] + u1 b[i] + u2 c[i]
R57_VECTOR_CLONES
void sumColumn(const std::uint16_t *a, const std::uint16_t *b, const std::uint16_t *c,
               std::uint16_t u0, std::uint16_t u1, std::uint16_t u2, std::uint16_t *s,
               std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<std::uint16_t>(u0 * a[i] + u1 * b[i] + u2 * c[i]);
}

// o[i] = min(s[i] / d, 255) through the multiply-high of Divider16.
R57_VECTOR_CLONES
void divideRow(const std::uint16_t *s, std::uint32_t m, int sh, std::uint8_t *o, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        // s[i] below 2^15 times m below 2^16 stays under 2^32 in the 32-bit product.
        const std::uint16_t q = static_cast<std::uint16_t>(((s[i] * m) >> 16) >> sh);
        // The clamp is needed because the weights may add up to more than the divisor.
        o[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(q, 255));
    }
}

// d == 1 needs only the clamp. Otherwise the verified multiply-high is used when div.ok, else
// plain division.
void storeRow(const std::uint16_t *s, int d, const Divider16 &div, std::uint8_t *o, std::size_t n) {
    if (d == 1) {
        for (std::size_t i = 0; i < n; ++i)
            o[i] = static_cast<std::uint8_t>(std::min<std::uint16_t>(s[i], 255));
    } else if (div.ok) {
        divideRow(s, div.multiplier, div.shift, o, n);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            o[i] = static_cast<std::uint8_t>(std::min(s[i] / d, 255));
    }
}

// A kernel that is an outer product u v^T of small non-negative integer
// vectors (the all-ones default is) runs as a row pass and a column pass.
bool separate(const int *w, int u[3], int v[3]) {
    // Takes the first non-zero row as v and derives u from column k, where v is first non-zero;
    // every weight must then equal u[j] * v[i]. Example: 1 2 1 / 2 4 2 / 1 2 1 gives v = (1, 2, 1)
    // and u = (1, 2, 1). An all-zero kernel returns false and uses the nine-tap loop.
    int r0 = -1;
    for (int j = 0; j < 3 && r0 < 0; ++j)
        if (w[3 * j] || w[3 * j + 1] || w[3 * j + 2])
            r0 = j;
    if (r0 < 0)
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] = w[3 * r0 + i];
    const int k = v[0] ? 0 : v[1] ? 1 : 2;
    for (int j = 0; j < 3; ++j) {
        if (w[3 * j + k] % v[k])
            return false;
        u[j] = w[3 * j + k] / v[k];
        for (int i = 0; i < 3; ++i)
            if (u[j] * v[i] != w[3 * j + i])
                return false;
    }
    return true;
}

// Non-negative weights whose sums stay below 2^15: 16-bit lanes.
void convolveSmall(const Raster &src, Raster &dst, const int *w, int d, int maxSum) {
    const int width = src.width();
    const int height = src.height();
    const std::size_t n = 3 * static_cast<std::size_t>(width);
    std::vector<std::uint8_t> row(n + 6);
    std::vector<std::uint16_t> acc(n);
    const Divider16 div(d, maxSum);
    auto clampRow = [&](int y) { return std::clamp(y, 0, height - 1); };
    int u[3], v[3];
    // The weight sum equals sum(u) * sum(v), so both the row sums and the column sums stay under
    // the caller's 2^15 bound.
    if (separate(w, u, v)) {
        // Horizontal sums of rows y - 1, y, y + 1, rotated as y advances.
        std::vector<std::uint16_t> h[3];
        auto horizontal = [&](int y, std::vector<std::uint16_t> &out) {
            out.resize(n);
            padRow(src, clampRow(y), row);
            sumRow(row.data() + 3, static_cast<std::uint16_t>(v[0]),
                   static_cast<std::uint16_t>(v[1]), static_cast<std::uint16_t>(v[2]), out.data(),
                   n);
        };
        horizontal(-1, h[0]);
        horizontal(0, h[1]);
        horizontal(1, h[2]);
        // h[top] holds row y - 1. After row y is written, that buffer is refilled with row y + 2
        // and top advances. Rows beyond the edges are clamped, so the first and last output rows
        // reuse their edge row.
        int top = 0;
        for (int y = 0; y < height; ++y) {
            const std::uint16_t *a = h[top].data();
            const std::uint16_t *b = h[(top + 1) % 3].data();
            const std::uint16_t *c = h[(top + 2) % 3].data();
            sumColumn(a, b, c, static_cast<std::uint16_t>(u[0]), static_cast<std::uint16_t>(u[1]),
                      static_cast<std::uint16_t>(u[2]), acc.data(), n);
            storeRow(acc.data(), d, div, dst.row(y), n);
            horizontal(y + 2, h[top]);
            top = (top + 1) % 3;
        }
        return;
    }
    std::uint16_t ws[9];
    for (int i = 0; i < 9; ++i)
        ws[i] = static_cast<std::uint16_t>(w[i]);
    std::vector<std::uint8_t> rows[3];
    for (int k = 0; k < 3; ++k) {
        rows[k].resize(n + 6);
        padRow(src, clampRow(k - 1), rows[k]);
    }
    int top = 0;
    for (int y = 0; y < height; ++y) {
        sumNine(rows[top].data() + 3, rows[(top + 1) % 3].data() + 3,
                rows[(top + 2) % 3].data() + 3, ws, acc.data(), n);
        storeRow(acc.data(), d, div, dst.row(y), n);
        padRow(src, clampRow(y + 2), rows[top]);
        top = (top + 1) % 3;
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
                // 64-bit sums hold any int weights times 255 over nine taps. Division truncates
                // toward zero, so a sum of -7 with divisor 2 gives -3, which the clamp turns into
                // 0.
                long long q = s / d;
                o[3 * x + ch] = static_cast<std::uint8_t>(std::clamp(q, 0ll, 255ll));
            }
        }
    }
}

} // namespace

Raster convolve3x3(const Raster &src, const Kernel3x3 &kernel) {
    if (src.empty())
        return {};
    // Left unfilled because both routes write every byte of every row.
    Raster dst(src.width(), src.height(), Raster::Unfilled{});
    long long d = kernel.divisor == 0 ? 1 : kernel.divisor;
    int w[9];
    bool nonNegative = true;
    long long sum = 0;
    for (int i = 0; i < 9; ++i) {
        w[i] = kernel.weights[static_cast<std::size_t>(i)];
        nonNegative = nonNegative && w[i] >= 0;
        sum += std::llabs(w[i]);
    }
    // The 16-bit route needs non-negative weights, a positive divisor and 255 times the weight sum
    // below 2^15; the default kernel gives 255 * 9 = 2295. A negative divisor or any negative
    // weight goes to the 64-bit route.
    if (nonNegative && d > 0 && 255 * sum < (1 << 15))
        convolveSmall(src, dst, w, static_cast<int>(d), static_cast<int>(255 * sum));
    else
        convolveAny(src, dst, w, d);
    return dst;
}

} // namespace r57::image
