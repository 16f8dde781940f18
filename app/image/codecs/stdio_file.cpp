/*
 * Finds a file's length by seeking to its end and then back to where it was.
 */
#include "image/codecs/stdio_file.h"

namespace r57::image {

std::optional<std::uintmax_t> fileLength(std::FILE *file) {
    const long at = std::ftell(file);
    if (at < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return std::nullopt;
    const long end = std::ftell(file);
    // The old position is restored even when reading the end failed.
    if (std::fseek(file, at, SEEK_SET) != 0 || end < 0)
        return std::nullopt;
    return static_cast<std::uintmax_t>(end);
}

} // namespace r57::image
