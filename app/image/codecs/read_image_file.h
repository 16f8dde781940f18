#pragma once
// Decoding of PNG and JPEG files into 24-bit rasters. The format is taken
// from the file's first bytes, never from its name. Palette, grey, 16-bit
// and alpha images are converted to 24-bit RGB (alpha laid over white).
// Codec errors are caught in one adapter per codec and never end the
// process. Any thread; no shared state.
#include "raster/raster.h"

#include <filesystem>
#include <string>

namespace r57::image {

enum class ReadStatus {
    Ok,
    CannotOpen, // missing or unreadable file
    NotAnImage, // neither PNG nor JPEG content (an empty file included)
    Corrupt,    // damaged or truncated data
    TooLarge,   // dimensions beyond image_limits.h
    OutOfMemory,
};

struct ReadResult {
    ReadStatus status = ReadStatus::Ok;
    std::string message; // for people; empty on success
};

ReadResult readImageFile(const std::filesystem::path &path, Raster &out);

} // namespace r57::image
