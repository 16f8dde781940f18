#pragma once
// Loading of the board's scan (conventions in board_image.h).
#include "raster/raster.h"

#include <filesystem>
#include <string>

namespace r57::image {

// Result codes of LoadBoardImage.
inline constexpr int kLoadOk = 0;
inline constexpr int kLoadFailed = -1;  // the file could not be opened or read
inline constexpr int kLoadNoImage = -2; // the file holds no PNG or JPEG image
inline constexpr int kLoadError = -3;   // damaged, truncated or too large, out of memory,
                                        // or too short for the strip split

struct BoardLoadOptions {
    bool stripMode = false;
    int headerHeight = 0; // BoardValue1; replaced by the split's own in strip mode
    int footerHeight = 0; // BoardValue3
};

struct BoardImage {
    Raster body;            // the board body: the whole image, or the body strip in strip mode
    Raster whole;           // strip mode: the whole image
    Raster header;          // strip mode: the header strip
    Raster footer;          // strip mode: the footer strip
    double loadedWidth = 0; // the file's own size
    double loadedHeight = 0;
    int headerHeight = 0;
    int footerHeight = 0;
    bool stripMode = false;
};

// Loads a PNG or JPEG (recognised by content) as 24-bit RGB and, in strip
// mode, splits it. `out` changes only on success. `message`, when given,
// receives a sentence for people on failure.
int LoadBoardImage(const std::filesystem::path &file, const BoardLoadOptions &options,
                   BoardImage &out, std::string *message = nullptr);

} // namespace r57::image
