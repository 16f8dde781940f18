#include "image/codecs/png_data_bound.h"

#include "image/codecs/png_format.h"
#include "raster/image_limits.h"

#include <cstring>

namespace r57::image {

bool pngLongEnough(const unsigned char *head, std::size_t headSize, std::uintmax_t fileSize) {
    if (headSize < 26 || std::memcmp(head + 12, "IHDR", 4) != 0)
        return true;
    const std::uint64_t width = pngUint32(head + 16);
    const std::uint64_t height = pngUint32(head + 20);
    const unsigned depth = head[24];
    const auto samples = static_cast<unsigned>(pngSamples(head[25]));
    if (samples == 0)
        return true;
    if (depth == 0 || depth > 16 ||
        !imageSizeAcceptable(static_cast<long long>(width), static_cast<long long>(height)))
        return true; // the decoder or the size limits refuse it
    // Each row: a filter byte and its samples, rounded up to whole bytes.
    const std::uint64_t row = 1 + (width * samples * depth + 7) / 8;
    return deflateCanReach(fileSize, row * height);
}

} // namespace r57::image
