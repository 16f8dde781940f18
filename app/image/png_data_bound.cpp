#include "image/png_data_bound.h"

#include "image/image_limits.h"

#include <cstring>

namespace r57::image {

bool pngLongEnough(const unsigned char *head, std::size_t headSize, std::uintmax_t fileSize) {
    if (headSize < 26 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return true;
    const auto be = [&](std::size_t at) {
        return (std::uint64_t{head[at]} << 24) | (std::uint64_t{head[at + 1]} << 16) |
               (std::uint64_t{head[at + 2]} << 8) | head[at + 3];
    };
    const std::uint64_t width = be(16);
    const std::uint64_t height = be(20);
    const unsigned depth = head[24];
    unsigned samples = 0;
    switch (head[25]) {
    case 0: // grey
    case 3: // palette
        samples = 1;
        break;
    case 2: // RGB
        samples = 3;
        break;
    case 4: // grey and alpha
        samples = 2;
        break;
    case 6: // RGBA
        samples = 4;
        break;
    default:
        return true;
    }
    if (depth == 0 || depth > 16 ||
        !imageSizeAcceptable(static_cast<long long>(width), static_cast<long long>(height)))
        return true; // the decoder or the size limits refuse it
    // Each row: a filter byte and its samples, rounded up to whole bytes.
    const std::uint64_t row = 1 + (width * samples * depth + 7) / 8;
    return deflateCanReach(fileSize, row * height);
}

} // namespace r57::image
