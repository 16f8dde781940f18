#pragma once
// r57cli detect and compose: the image window's steps after a capture, from a
// terminal. Run on the calling thread.
#include "exit_codes.h"
#include "image/raster.h"

#include <filesystem>
#include <ostream>

namespace r57::cli {

struct DetectOptions {
    std::filesystem::path image;
    int markColour = 0;
    bool wide = false;
};

struct ComposeOptions {
    std::filesystem::path board;
    std::filesystem::path screenshot;
    // A screenshot already in memory, used instead of the file when set.
    const image::Raster *screenshotRaster = nullptr;
    std::filesystem::path output;
    int markColour = 0;
    bool wide = false;
    bool json = false;
};

// The screen the default position is computed for, in the absence of one.
inline constexpr int kAssumedScreenWidth = 1920;
inline constexpr int kAssumedScreenHeight = 1080;

ExitCode runDetect(const DetectOptions &options, std::ostream &out, std::ostream &err);
ExitCode runCompose(const ComposeOptions &options, std::ostream &out, std::ostream &err);

} // namespace r57::cli
