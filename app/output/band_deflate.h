#pragma once
// The image data of a PDF image with PNG predictors (/Predictor 15): the
// rows Paeth-filtered, each led by its filter byte, as one zlib stream.
// Row bands are filtered and deflated on their own threads, each band a raw
// deflate stream that the next one follows on a byte boundary (a sync
// flush; only the last band ends the stream); their checksums are combined.
// Called from any thread; joins its threads before it returns.
#include "raster/raster.h"

#include <vector>

namespace r57::output {

// At most `bands` bands (at least one row each); false on an empty image, a
// zlib error or out of memory.
bool deflateFilteredRows(const image::Raster &image, int bands, std::vector<unsigned char> &out);

// Two bands on a machine with two cores or more when the image is large
// enough to be worth a thread, else one.
int deflateBandsFor(const image::Raster &image);

} // namespace r57::output
