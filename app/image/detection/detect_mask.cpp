#include "image/detection/detect_passes.h"

#include "image/detection/bit_row.h"
#include "image/pixels/simd_clones.h"

#include <algorithm>

namespace r57::image::detect {
namespace {

constexpr std::uint8_t kLevel = 190;

template <int Class> inline bool isMark(const std::uint8_t *p) {
    const std::uint8_t r = p[0], g = p[1], b = p[2];
    if constexpr (Class == 1)
        return r > kLevel && g < kLevel && b < kLevel;
    else if constexpr (Class == 2)
        return r < kLevel && g > kLevel && b < kLevel;
    else if constexpr (Class == 3)
        return r < kLevel && g < kLevel && b > kLevel;
    else if constexpr (Class == 4)
        return r < kLevel && g < kLevel && b < kLevel;
    else
        return std::min(std::min(r, g), b) < kLevel;
}

// Smallest byte of n bytes; written to vectorise.
R57_VECTOR_CLONES std::uint8_t minByte(const std::uint8_t *p, std::size_t n) {
    std::uint8_t m = 255;
    for (std::size_t i = 0; i < n; ++i)
        m = std::min(m, p[i]);
    return m;
}

// Mark bits of n <= 64 pixels.
template <int Class> inline std::uint64_t markBitsTail(const std::uint8_t *p, int n) {
    std::uint64_t bits = 0;
    for (int i = 0; i < n; ++i)
        bits |= static_cast<std::uint64_t>(isMark<Class>(p + 3 * i)) << i;
    return bits;
}

// Mark bits of 64 pixels; branch-free with a fixed count so that it
// vectorises (byte shuffles for the three channels need the AVX2 clone).
template <int Class> inline std::uint64_t markBitsFull(const std::uint8_t *p) {
    std::uint8_t flags[64];
    for (int i = 0; i < 64; ++i)
        flags[i] = isMark<Class>(p + 3 * i) ? 1 : 0;
    // Eight 0/1 bytes to eight bits: the multiply gathers byte k's bit into
    // bit 56 + k, with no carries between the partial products.
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k) {
        std::uint64_t v = 0;
        for (int i = 0; i < 8; ++i)
            v |= static_cast<std::uint64_t>(flags[8 * k + i]) << (8 * i);
        bits |= ((v * 0x0102040810204080u) >> 56) << (8 * k);
    }
    return bits;
}

// Mark bits of a row's full blocks of 64 pixels; blocks whose bytes are all
// at least 190 (white paper) give 0 without a look at their pixels.
template <int Class>
inline void markRowT(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    for (int k = 0; k < blocks; ++k) {
        const std::uint8_t *p = row + 192 * static_cast<std::size_t>(k);
        std::uint8_t m = 255;
        for (int i = 0; i < 192; ++i)
            m = std::min(m, p[i]);
        bits[k] = m < kLevel ? markBitsFull<Class>(p) : 0;
    }
}

R57_VECTOR_CLONES void markRow0(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    markRowT<0>(row, blocks, bits);
}
R57_VECTOR_CLONES void markRow1(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    markRowT<1>(row, blocks, bits);
}
R57_VECTOR_CLONES void markRow2(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    markRowT<2>(row, blocks, bits);
}
R57_VECTOR_CLONES void markRow3(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    markRowT<3>(row, blocks, bits);
}
R57_VECTOR_CLONES void markRow4(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    markRowT<4>(row, blocks, bits);
}

template <int Class> void markRow(const std::uint8_t *row, int blocks, std::uint64_t *bits) {
    if constexpr (Class == 1)
        markRow1(row, blocks, bits);
    else if constexpr (Class == 2)
        markRow2(row, blocks, bits);
    else if constexpr (Class == 3)
        markRow3(row, blocks, bits);
    else if constexpr (Class == 4)
        markRow4(row, blocks, bits);
    else
        markRow0(row, blocks, bits);
}

template <int Class> RunMask build(const Raster &image) {
    const int w = image.width();
    const int h = image.height();
    RunMask mask(w, h);
    std::vector<std::uint64_t> bits(bitWords(w));
    const int fullBlocks = w / 64;
    const int tail = w % 64;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *row = image.row(y);
        // Every class needs a channel below 190, and most rows are paper
        // only: one pass over the row decides that.
        if (minByte(row, 3 * static_cast<std::size_t>(w)) >= kLevel) {
            mask.endRow();
            continue;
        }
        markRow<Class>(row, fullBlocks, bits.data());
        if (tail)
            bits[static_cast<std::size_t>(fullBlocks)] =
                markBitsTail<Class>(row + 192 * static_cast<std::size_t>(fullBlocks), tail);
        appendBitRuns(bits.data(), w, mask);
        mask.endRow();
    }
    return mask;
}

} // namespace

RunMask buildMarkMask(const Raster &image, int colourClass) {
    switch (colourClass) {
    case 1:
        return build<1>(image);
    case 2:
        return build<2>(image);
    case 3:
        return build<3>(image);
    case 4:
        return build<4>(image);
    default:
        return build<0>(image);
    }
}

} // namespace r57::image::detect
