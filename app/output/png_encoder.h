#pragma once
// 24-bit colour PNG of a raster (8 bits per channel, no alpha, not
// interlaced). libpng errors are caught inside; no codec error leaves this
// function. Runs on the calling thread.
#include "output/byte_sink.h"
#include "raster/raster.h"

#include <vector>

namespace r57::output {

// How rows are filtered and deflated. The defaults suit board images: on
// noisy paper string matching finds almost nothing, so run-length matching
// after the Paeth filter gives nearly the size of libpng's adaptive filters
// at level 6 in a tenth of the time, and on whitened paper it still
// collapses the flat areas to almost nothing.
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

namespace r57::output {

// The same PNG (Paeth rows, the default settings) with its rows deflated in
// bands on two threads where that pays (band_deflate.h): for a page that
// must be on disk before a capture is shown. False as encodePng.
bool encodePngInBands(const image::Raster &image, ByteSink &sink);

// A PNG around image data already made: 8-bit RGB rows, each led by its
// filter byte, as one zlib stream (what deflateFilteredRows gives).
bool writePngFromDeflatedRows(int width, int height, const std::vector<unsigned char> &zlib,
                              ByteSink &sink);

} // namespace r57::output
