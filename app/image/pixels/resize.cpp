/*
 * Resizes an RGB raster. Equal sizes return a copy, and exact halving uses a 2 x 2 box average.
 * Any other size is resampled separably: makeTaps builds a per-axis table of 12-bit fixed-point
 * weights (area coverage when shrinking, linear interpolation when growing). Source rows are
 * resampled horizontally into a cache of integers with 8 fractional bits, and each destination row
 * combines its cached rows vertically. Because destination rows advance monotonically, the cache
 * keeps only the rows that are still needed.
 */
#include "resize.h"

#include "image/pixels/simd_clones.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <deque>
#include <vector>

namespace r57::image {
namespace {

// Fixed-point weights: each destination sample is a sum of source samples
// times integer weights that add up to exactly 1 << kWeightBits.
constexpr int kWeightBits = 12;
constexpr int kOne = 1 << kWeightBits;

// Flat table for one axis: destination index d reads count[d] consecutive source samples from
// first[d], with weights from weights[start[d]] onward.
struct Taps {
    std::vector<int> first; // first source index per destination index
    std::vector<int> count; // number of source indices per destination index
    std::vector<int> start; // offset of the weights in `weights`
    std::vector<int> weights;
};

// Rounds each weight to 12 bits and adds the rounding shortfall to the largest weight, so each set
// totals exactly kOne. Example: three equal weights round to 1365 each, total 4095, and the first
// (ties keep the earliest) becomes 1366.
void normalise(std::vector<double> &w, std::vector<int> &out) {
    double sum = 0;
    for (double v : w)
        sum += v;
    int total = 0;
    std::size_t largest = 0;
    for (std::size_t k = 0; k < w.size(); ++k) {
        int q = static_cast<int>(std::lround(w[k] / sum * kOne));
        out.push_back(q);
        total += q;
        if (w[k] > w[largest])
            largest = k;
    }
    out[out.size() - w.size() + largest] += kOne - total;
}

Taps makeTaps(int src, int dst) {
    Taps t;
    t.first.resize(dst);
    t.count.resize(dst);
    t.start.resize(dst);
    const double scale = static_cast<double>(src) / dst;
    std::vector<double> w;
    for (int d = 0; d < dst; ++d) {
        w.clear();
        int first = 0;
        // Shrinking: destination d covers source span [d * scale, (d + 1) * scale), and each
        // overlapped sample is weighted by its overlap. Example: 10 to 4, scale 2.5, d = 1 covers
        // 2.5..5 and gives overlaps 0.5, 1, 1, which become 819, 1639, 1638.
        if (dst <= src) {
            const double lo = d * scale;
            const double hi = (d + 1) * scale;
            first = static_cast<int>(std::floor(lo));
            int last = std::min(src - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int s = first; s <= last; ++s) {
                double cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                w.push_back(std::max(cover, 0.0));
            }
        } else {
            // Growing: pixel centres are aligned, and the position is clamped so that edges take
            // one tap. Example: 2 to 4, scale 0.5: d = 0 gives -0.25, clamped to 0 (one tap); d =
            // 1 gives 0.25, so weights 3072 and 1024; d = 3 gives 1.25, clamped to 1 (one tap).
            double c = (d + 0.5) * scale - 0.5;
            c = std::clamp(c, 0.0, static_cast<double>(src - 1));
            first = static_cast<int>(std::floor(c));
            double f = c - first;
            if (first + 1 < src && f > 0) {
                w.push_back(1 - f);
                w.push_back(f);
            } else {
                w.push_back(1);
            }
        }
        t.first[d] = first;
        t.count[d] = static_cast<int>(w.size());
        t.start[d] = static_cast<int>(t.weights.size());
        normalise(w, t.weights);
    }
    return t;
}

// One output row of an exact 2 x 2 box average.
R57_VECTOR_CLONES
void halveRow(const std::uint8_t *a, const std::uint8_t *b, std::uint8_t *o, int width) {
    // The + 2 rounds the four-sample sum to nearest before the divide by 4.
    for (int x = 0; x < width; ++x, a += 6, b += 6, o += 3) {
        o[0] = static_cast<std::uint8_t>((a[0] + a[3] + b[0] + b[3] + 2) >> 2);
        o[1] = static_cast<std::uint8_t>((a[1] + a[4] + b[1] + b[4] + 2) >> 2);
        o[2] = static_cast<std::uint8_t>((a[2] + a[5] + b[2] + b[5] + 2) >> 2);
    }
}

// The common case after the warp.
Raster halve(const Raster &src, int width, int height) {
    Raster dst(width, height, Raster::Unfilled{});
    for (int y = 0; y < height; ++y)
        halveRow(src.row(2 * y), src.row(2 * y + 1), dst.row(y), width);
    return dst;
}

// acc[i] += w * h[i]
R57_VECTOR_CLONES
void accumulate(std::int32_t *acc, const std::int32_t *h, std::int32_t w, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        acc[i] += w * h[i];
}

// o[i] = clamp(round((wa a[i] + wb b[i]) / 2^shift)): two taps in one pass.
R57_VECTOR_CLONES
void blendTwo(const std::int32_t *a, std::int32_t wa, const std::int32_t *b, std::int32_t wb,
              std::uint8_t *o, std::size_t n) {
    // Shift 20 removes the 12-bit vertical weight and the 8 fractional bits of the cached rows;
    // the largest value, 4096 * 255 * 256, fits in 32 bits.
    constexpr int shift = kWeightBits + 8;
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t v = (wa * a[i] + wb * b[i] + (1 << (shift - 1))) >> shift;
        o[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
}

// o[i] = clamp(round(acc[i] / 2^shift))
R57_VECTOR_CLONES
void finish(const std::int32_t *acc, std::uint8_t *o, std::size_t n) {
    constexpr int shift = kWeightBits + 8;
    for (std::size_t i = 0; i < n; ++i) {
        std::int32_t v = (acc[i] + (1 << (shift - 1))) >> shift;
        o[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
}

} // namespace

Raster resize(const Raster &src, int width, int height) {
    if (src.empty() || width <= 0 || height <= 0)
        return {};
    // Same size returns a copy of src.
    if (width == src.width() && height == src.height())
        return src;
    if (2 * width == src.width() && 2 * height == src.height())
        return halve(src, width, height);

    const Taps tx = makeTaps(src.width(), width);
    const Taps ty = makeTaps(src.height(), height);
    const std::size_t rowLen = 3 * static_cast<std::size_t>(width);

    // Horizontally resampled source rows, kept while later destination rows
    // still need them. Values carry 8 fractional bits.
    std::deque<std::vector<std::int32_t>> cache;
    int cacheFirst = 0;
    // Growing: at most two taps per pixel, kept as two offsets and weights.
    bool twoTaps = true;
    // True when every column has at most two horizontal taps. Growing always gives this, and some
    // shrinks do too, for example 3 to 2.
    for (int c : tx.count)
        twoTaps = twoTaps && c <= 2;
    std::vector<std::int32_t> off0, off1, w0s, w1s;
    if (twoTaps) {
        for (int x = 0; x < width; ++x) {
            const int k = tx.start[static_cast<std::size_t>(x)];
            const bool two = tx.count[static_cast<std::size_t>(x)] == 2;
            off0.push_back(3 * tx.first[static_cast<std::size_t>(x)]);
            off1.push_back(3 * (tx.first[static_cast<std::size_t>(x)] + (two ? 1 : 0)));
            // 8-bit weights that still add up exactly (to 256).
            const int a = (tx.weights[static_cast<std::size_t>(k)] + 8) >> 4;
            w0s.push_back(a);
            w1s.push_back(two ? 256 - a : 0);
            // A one-tap column has off1 equal to off0, so the whole weight of 256 goes on off0.
            if (!two)
                w0s.back() = 256;
        }
    }
    auto horizontal = [&](int sy, std::vector<std::int32_t> &out) {
        out.resize(rowLen);
        const std::uint8_t *in = src.row(sy);
        if (twoTaps) {
            // Red and blue ride together in two 16-bit lanes of one 32-bit
            // product (weights rescaled to 8 bits, so each lane stays below
            // 2^16); the result keeps 8 fractional bits like the general path.
            constexpr std::uint32_t kRedBlue = 0x00ff00ffu;
            const std::size_t rowBytes = 3 * static_cast<std::size_t>(src.width());
            std::int32_t *o = out.data();
            for (int x = 0; x < width; ++x, o += 3) {
                const std::size_t ia = static_cast<std::size_t>(off0[static_cast<std::size_t>(x)]);
                const std::size_t ib = static_cast<std::size_t>(off1[static_cast<std::size_t>(x)]);
                const std::uint32_t wa =
                    static_cast<std::uint32_t>(w0s[static_cast<std::size_t>(x)]);
                const std::uint32_t wb =
                    static_cast<std::uint32_t>(w1s[static_cast<std::size_t>(x)]);
                // The 4-byte load reads one byte past the pixel. For the row's last pixel that
                // byte lies outside the row, so it takes the byte loop; off1 is never below off0,
                // so testing ib covers both loads.
                if (ib + 4 <= rowBytes) {
                    std::uint32_t a = 0;
                    std::uint32_t b = 0;
                    std::memcpy(&a, in + ia, 4);
                    std::memcpy(&b, in + ib, 4);
                    if constexpr (std::endian::native == std::endian::big) {
                        a = __builtin_bswap32(a);
                        b = __builtin_bswap32(b);
                    }
                    // As loaded, R sits in bits 0-7, G in 8-15, B in 16-23 and the following byte
                    // in 24-31, which the mask and the & 255 drop. Each lane sums to at most 255 *
                    // 256 = 65280, so nothing carries from the red lane into the blue one.
                    const std::uint32_t rb = (a & kRedBlue) * wa + (b & kRedBlue) * wb;
                    o[0] = static_cast<std::int32_t>(rb & 0xffff);
                    o[1] = static_cast<std::int32_t>(((a >> 8) & 255) * wa + ((b >> 8) & 255) * wb);
                    o[2] = static_cast<std::int32_t>(rb >> 16);
                } else {
                    for (int c = 0; c < 3; ++c)
                        o[c] = static_cast<std::int32_t>(in[ia + static_cast<std::size_t>(c)] * wa +
                                                         in[ib + static_cast<std::size_t>(c)] * wb);
                }
            }
            return;
        }
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *p = in + 3 * static_cast<std::size_t>(tx.first[x]);
            const int *w = tx.weights.data() + tx.start[x];
            std::int32_t r = 0, g = 0, b = 0;
            for (int k = 0; k < tx.count[x]; ++k, p += 3) {
                r += w[k] * p[0];
                g += w[k] * p[1];
                b += w[k] * p[2];
            }
            // Shift 4 turns the 12-bit weighted sums into values with 8 fractional bits, rounded,
            // matching the two-tap path.
            constexpr int shift = kWeightBits - 8;
            out[3 * x] = (r + (1 << (shift - 1))) >> shift;
            out[3 * x + 1] = (g + (1 << (shift - 1))) >> shift;
            out[3 * x + 2] = (b + (1 << (shift - 1))) >> shift;
        }
    };

    Raster dst(width, height, Raster::Unfilled{});
    std::vector<std::int32_t> acc(rowLen);
    for (int y = 0; y < height; ++y) {
        const int first = ty.first[y];
        const int count = ty.count[y];
        // ty.first never decreases as y grows, so rows before first are not needed again and are
        // dropped from the front.
        while (!cache.empty() && cacheFirst < first) {
            cache.pop_front();
            ++cacheFirst;
        }
        // When a large shrink skips past every cached row, the cache restarts at first, so the
        // skipped source rows are never resampled.
        if (cache.empty())
            cacheFirst = first;
        // Rows are appended until the cache covers first through first + count - 1.
        while (cacheFirst + static_cast<int>(cache.size()) < first + count) {
            cache.emplace_back();
            horizontal(cacheFirst + static_cast<int>(cache.size()) - 1, cache.back());
        }
        const int *w = ty.weights.data() + ty.start[y];
        // A one-tap row passes the same cached row twice, with weight 0 on the second.
        if (count <= 2) {
            const std::int32_t *a = cache[first - cacheFirst].data();
            const std::int32_t *b = count == 2 ? cache[first + 1 - cacheFirst].data() : a;
            blendTwo(a, w[0], b, count == 2 ? w[1] : 0, dst.row(y), rowLen);
            continue;
        }
        std::fill(acc.begin(), acc.end(), 0);
        for (int k = 0; k < count; ++k)
            accumulate(acc.data(), cache[first + k - cacheFirst].data(), w[k], rowLen);
        finish(acc.data(), dst.row(y), rowLen);
    }
    return dst;
}

} // namespace r57::image
