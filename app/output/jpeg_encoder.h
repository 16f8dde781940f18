#pragma once
// Baseline JPEG of a raster: quality 75, 4:1:1 chroma subsampling (luma
// sampled 4 x 1, each chroma plane once per 4 x 1 pixels), JFIF header, no
// comment. The colour conversion and the chroma averaging are done here
// and the planes handed to libjpeg as raw data: libjpeg-turbo's own
// downsampling has no fast path for 4:1:1.
// libjpeg errors are caught inside; no codec error leaves this function.
// Runs on the calling thread.
#include "output/byte_sink.h"
#include "raster/raster.h"

namespace r57::output {

inline constexpr int kJpegQuality = 75;

// False on an empty image, a codec error or a sink that failed.
bool encodeJpeg(const image::Raster &image, ByteSink &sink);

} // namespace r57::output
