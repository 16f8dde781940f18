/*
 * Resizes an RGB raster one axis at a time with fixed-point weights. A tap table per axis lists,
 * for each destination index, a run of source indices and integer weights summing to kOne. Each
 * needed source row is resampled horizontally once into a cache of rows with 8 fractional bits.
 * Each destination row then sums its cached rows with the vertical weights. An unchanged size and
 * exact halving take shortcuts.
 */
#include "resize.h"

#include <algorithm>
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

struct Taps {
    std::vector<int> first; // first source index per destination index
    std::vector<int> count; // number of source indices per destination index
    std::vector<int> start; // offset of the weights in `weights`
    std::vector<int> weights;
};

// Appends integer weights that sum to exactly kOne. Each weight is rounded, and the rounding error
// goes to the largest one. For example, three equal weights give 1365 each, a total of 4095, so
// the first gets 1366.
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
    // The weights were appended after earlier runs, so this indexes the largest weight within the
    // run just added.
    out[out.size() - w.size() + largest] += kOne - total;
}

Taps makeTaps(int src, int dst) {
    Taps t;
    t.first.resize(dst);
    t.count.resize(dst);
    t.start.resize(dst);
    // Area example: src 5, dst 2 gives scale 2.5. For d = 0, the span [0, 2.5) takes sources 0 and
    // 1 fully and half of source 2, so the weights are 1, 1 and 0.5, normalised to 1639, 1638 and
    // 819.
    const double scale = static_cast<double>(src) / dst;
    std::vector<double> w;
    for (int d = 0; d < dst; ++d) {
        w.clear();
        int first = 0;
        if (dst <= src) {
            const double lo = d * scale;
            const double hi = (d + 1) * scale;
            first = static_cast<int>(std::floor(lo));
            // Capping at src - 1 keeps a floating-point hi just above src from reaching past the
            // last source pixel.
            int last = std::min(src - 1, static_cast<int>(std::ceil(hi)) - 1);
            for (int s = first; s <= last; ++s) {
                double cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                w.push_back(std::max(cover, 0.0));
            }
        } else {
            // Growing example: src 2, dst 4 gives scale 0.5. d = 1 maps to centre 0.25, giving
            // weights 0.75 and 0.25 on sources 0 and 1. d = 0 maps to -0.25, which is clamped to 0
            // and takes source 0 alone.
            double c = (d + 0.5) * scale - 0.5;
            c = std::clamp(c, 0.0, static_cast<double>(src - 1));
            first = static_cast<int>(std::floor(c));
            double f = c - first;
            // An exact hit on a pixel centre, or a centre clamped to the last pixel, needs a
            // single tap of weight 1.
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

// Exact 2 x 2 box average; the common case after the warp.
Raster halve(const Raster &src, int width, int height) {
    // Each output pixel averages a 2 x 2 block, with +2 rounding to nearest. The source pointers
    // advance 6 bytes, two RGB pixels, per output pixel.
    Raster dst(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t *a = src.row(2 * y);
        const std::uint8_t *b = src.row(2 * y + 1);
        std::uint8_t *o = dst.row(y);
        for (int x = 0; x < width; ++x, a += 6, b += 6, o += 3) {
            o[0] = static_cast<std::uint8_t>((a[0] + a[3] + b[0] + b[3] + 2) >> 2);
            o[1] = static_cast<std::uint8_t>((a[1] + a[4] + b[1] + b[4] + 2) >> 2);
            o[2] = static_cast<std::uint8_t>((a[2] + a[5] + b[2] + b[5] + 2) >> 2);
        }
    }
    return dst;
}

} // namespace

Raster resize(const Raster &src, int width, int height) {
    if (src.empty() || width <= 0 || height <= 0)
        return {};
    if (width == src.width() && height == src.height())
        return src;
    // Halving needs both source sizes to be exactly double, because halve reads whole pixel pairs
    // and row pairs.
    if (2 * width == src.width() && 2 * height == src.height())
        return halve(src, width, height);

    const Taps tx = makeTaps(src.width(), width);
    const Taps ty = makeTaps(src.height(), height);
    const std::size_t rowLen = 3 * static_cast<std::size_t>(width);

    // Horizontally resampled source rows, kept while later destination rows
    // still need them. Values carry 8 fractional bits.
    std::deque<std::vector<std::int32_t>> cache;
    int cacheFirst = 0;
    // The weights sum to kOne, so each sum is the value times 2^12. Shifting by 4 with rounding
    // leaves 8 fractional bits.
    auto horizontal = [&](int sy, std::vector<std::int32_t> &out) {
        out.resize(rowLen);
        const std::uint8_t *in = src.row(sy);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t *p = in + 3 * static_cast<std::size_t>(tx.first[x]);
            const int *w = tx.weights.data() + tx.start[x];
            std::int32_t r = 0, g = 0, b = 0;
            for (int k = 0; k < tx.count[x]; ++k, p += 3) {
                r += w[k] * p[0];
                g += w[k] * p[1];
                b += w[k] * p[2];
            }
            constexpr int shift = kWeightBits - 8;
            out[3 * x] = (r + (1 << (shift - 1))) >> shift;
            out[3 * x + 1] = (g + (1 << (shift - 1))) >> shift;
            out[3 * x + 2] = (b + (1 << (shift - 1))) >> shift;
        }
    };

    Raster dst(width, height);
    std::vector<std::int32_t> acc(rowLen);
    for (int y = 0; y < height; ++y) {
        const int first = ty.first[y];
        const int count = ty.count[y];
        // A destination row never starts on an earlier source row than the row before it, so rows
        // ahead of `first` are no longer needed and are dropped from the front.
        while (!cache.empty() && cacheFirst < first) {
            cache.pop_front();
            ++cacheFirst;
        }
        // When the cache is emptied, it restarts at this row's first source row.
        if (cache.empty())
            cacheFirst = first;
        // Missing rows through first + count - 1 are resampled and appended, so the cache index is
        // always the source row minus cacheFirst.
        while (cacheFirst + static_cast<int>(cache.size()) < first + count) {
            cache.emplace_back();
            horizontal(cacheFirst + static_cast<int>(cache.size()) - 1, cache.back());
        }
        std::fill(acc.begin(), acc.end(), 0);
        const int *w = ty.weights.data() + ty.start[y];
        for (int k = 0; k < count; ++k) {
            const std::int32_t *h = cache[first + k - cacheFirst].data();
            const std::int32_t wk = w[k];
            for (std::size_t i = 0; i < rowLen; ++i)
                acc[i] += wk * h[i];
        }
        std::uint8_t *o = dst.row(y);
        // acc holds the value times 2^8 times 2^12. Rounding and shifting by 20 gives the 8-bit
        // result, which is then clamped to 0..255.
        constexpr int shift = kWeightBits + 8;
        for (std::size_t i = 0; i < rowLen; ++i) {
            std::int32_t v = (acc[i] + (1 << (shift - 1))) >> shift;
            o[i] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
        }
    }
    return dst;
}

} // namespace r57::image
