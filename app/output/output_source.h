#pragma once
// What every save and print starts from: the image window's layers merged
// afresh, then scaled to the output size. Plain functions, calling thread.
#include "image/composition/composition.h"
#include "raster/raster.h"
#include "text/recognised_word.h"

#include <functional>
#include <optional>
#include <string>

namespace r57::output {

struct OutputSource {
    // Merges the layers; nothing when the merge failed. The image window
    // passes MergeLayers over its composition (or a copy of what it shows).
    std::function<std::optional<image::Raster>()> merge;
    // The loaded image's own size and the board's aspect setting: the
    // output has this size whatever the window's zoom.
    double loadedWidth = 0;
    double loadedHeight = 0;
    std::string modelVariant; // "W" for a wide board
    bool aspectSqueezed = false;
    // The recognised words in the merged image's pixels: a PDF's invisible text layer. Asked
    // for only when a PDF is written, after the merge; it may wait for a recognition still
    // running. Empty: no text.
    std::function<text::PlacedWords()> words;
};

// The layers merged into one image; with nothing to compose (no projection
// with handwriting, no strips) a copy of the base image. Nothing when an
// overlay failed or there is no base image.
std::optional<image::Raster> MergeLayers(const image::Composition &composition);

// Merge, then scale to the output size.
enum class OutputImageStatus { Ok, MergeFailed, SizeFailed };
struct OutputImage {
    OutputImageStatus status = OutputImageStatus::MergeFailed;
    image::Raster image; // set when status is Ok
    int mergedWidth = 0; // the merged image's size, before the scaling
    int mergedHeight = 0;
};
OutputImage MakeOutputImage(const OutputSource &source);

} // namespace r57::output
