#pragma once
// Whether a PNG file is long enough for the pixels its header declares:
// deflate packs at most 1032 bytes into one, so a file shorter than its
// rows' bytes over that cannot be whole. A few bytes declaring a large image
// are refused before a buffer for it is made.
#include <cstddef>
#include <cstdint>

namespace r57::image {

// Whether `compressed` bytes of a deflate stream can inflate to `inflated`:
// deflate makes at most 1032 bytes of each byte (a length of 258 in two
// bits); the slack covers the stream's header and a last short block.
constexpr bool deflateCanReach(std::uint64_t compressed, std::uint64_t inflated) {
    return inflated <= compressed * 1032 + 1024;
}

// `head` holds the file's first bytes (signature and header chunk, 26 at
// least for an answer); true when they are fewer or do not parse, so the
// decoder reports what is wrong.
bool pngLongEnough(const unsigned char *head, std::size_t headSize, std::uintmax_t fileSize);

} // namespace r57::image
