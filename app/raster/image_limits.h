#pragma once
// Largest image the program accepts from a file. A board scan is about
// 2400 x 1800; anything far beyond is refused from its header, before the
// pixels are allocated, so a few bytes declaring 100000 x 100000 cannot
// exhaust memory.
namespace r57::image {

inline constexpr int kMaxImageSide = 30000;
inline constexpr long long kMaxImagePixels = 40'000'000; // 120 MB as 24-bit RGB

inline bool imageSizeAcceptable(long long width, long long height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

} // namespace r57::image
