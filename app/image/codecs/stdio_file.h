#pragma once
// An image file opened with the C library, as the codecs read it.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

namespace r57::image {

struct FileCloser {
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The file's length in bytes, its read position kept; none where it has no
// length (a pipe) or cannot be asked.
std::optional<std::uintmax_t> fileLength(std::FILE *file);

} // namespace r57::image
