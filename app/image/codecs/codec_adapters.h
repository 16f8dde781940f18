#pragma once
// The two codec adapters behind readImageFile. Each keeps the library's
// longjmp-based error handling inside plain C-style frames that own no C++
// objects, and turns every library error into a ReadResult.
#include "image/codecs/read_image_file.h"

#include <cstdio>

namespace r57::image::detail {

// The fast path first, then libpng for whatever it leaves.
ReadResult readPng(std::FILE *file, Raster &out);
// libpng alone.
ReadResult readPngWithLibpng(std::FILE *file, Raster &out);
// The common board PNG (png_chunks.h) inflated with libdeflate. True when it
// loaded `out`; false leaves `out` alone and the file to libpng, whose
// verdict on a damaged or unusual file then counts. Never refuses by itself.
bool readPngFast(std::FILE *file, Raster &out);
ReadResult readJpeg(std::FILE *file, Raster &out);

} // namespace r57::image::detail
