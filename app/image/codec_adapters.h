#pragma once
// The two codec adapters behind readImageFile. Each keeps the library's
// longjmp-based error handling inside plain C-style frames that own no C++
// objects, and turns every library error into a ReadResult.
#include "image/read_image_file.h"

#include <cstdio>

namespace r57::image::detail {

ReadResult readPng(std::FILE *file, Raster &out);
ReadResult readJpeg(std::FILE *file, Raster &out);

} // namespace r57::image::detail
