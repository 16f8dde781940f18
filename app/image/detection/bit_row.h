#pragma once
// Rows of a 0/1 mask packed 64 pixels to a word (bit i of word k is column
// 64 k + i), and their conversion to runs. Bits past the row's width stay 0.
// Internal to the detection.
#include "image/detection/run_mask.h"

#include <bit>
#include <cstddef>
#include <cstdint>

namespace r57::image::detect {

inline std::size_t bitWords(int width) {
    return (static_cast<std::size_t>(width) + 63) / 64;
}

// Sets columns begin..end-1 (begin < end).
inline void setBits(std::uint64_t *row, int begin, int end) {
    const std::size_t i0 = static_cast<std::size_t>(begin) >> 6;
    const std::size_t i1 = static_cast<std::size_t>(end - 1) >> 6;
    const std::uint64_t m0 = ~std::uint64_t{0} << (begin & 63);
    const std::uint64_t m1 = ~std::uint64_t{0} >> (63 - ((end - 1) & 63));
    if (i0 == i1) {
        row[i0] |= m0 & m1;
        return;
    }
    row[i0] |= m0;
    for (std::size_t i = i0 + 1; i < i1; ++i)
        row[i] = ~std::uint64_t{0};
    row[i1] |= m1;
}

// Appends the runs of 1s of a packed row of `width` columns to anything with
// RunMask's add() (no endRow).
template <class Out> void appendBitRuns(const std::uint64_t *row, int width, Out &out) {
    const std::size_t words = bitWords(width);
    std::uint64_t carry = 0; // top bit of the previous word
    bool open = false;
    int start = 0;
    for (std::size_t i = 0; i < words; ++i) {
        const std::uint64_t b = row[i];
        // A set bit marks a column whose value differs from its left neighbour's.
        std::uint64_t t = b ^ ((b << 1) | carry);
        carry = b >> 63;
        while (t) {
            const int x = static_cast<int>(i * 64) + std::countr_zero(t);
            t &= t - 1;
            if (open)
                out.add({start, x});
            else
                start = x;
            open = !open;
        }
    }
    if (open)
        out.add({start, width});
}

} // namespace r57::image::detect
