#pragma once
// 24-bit colour PNG of a raster (8 bits per channel, no alpha, not
// interlaced). libpng errors are caught inside; no codec error leaves this
// function. Runs on the calling thread.
#include "image/raster.h"
#include "output/byte_sink.h"

namespace r57::output {

// How rows are filtered and deflated. The defaults suit scanned boards:
// near-white paper with noise, where one cheap filter and a fast zlib
// level give nearly the size of libpng's adaptive filtering at level 6 in
// a fraction of its time.
struct PngSettings {
    int filter;   // one of libpng's PNG_FILTER_* masks (PNG_ALL_FILTERS for adaptive)
    int level;    // zlib level 0 .. 9
    int strategy; // zlib strategy (Z_DEFAULT_STRATEGY, Z_FILTERED, Z_RLE, ...)
};

PngSettings defaultPngSettings();

// False on an empty image, a codec error or a sink that failed.
bool encodePng(const image::Raster &image, ByteSink &sink);
bool encodePng(const image::Raster &image, ByteSink &sink, const PngSettings &settings);

} // namespace r57::output
