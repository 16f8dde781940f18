#pragma once
// JPEG and PNG files. The format follows the type code, not the name's
// extension: 2 writes a baseline JPEG (quality 75, 4:1:1 chroma subsampling,
// no comment), 5 a 24-bit colour PNG.
//
// The file is written to a temporary file in the target's folder and renamed
// over the target only when everything was written, so a failed save never
// damages an earlier file of that name and leaves no temporary file behind.
// Runs on the calling thread; no shared state.
#include "output/file_type.h"
#include "raster/raster.h"

#include <filesystem>

namespace r57::output {

// kWriteOk (0) when the file was written, kWriteFailed (8) otherwise (empty
// image, type other than 2 or 5, codec error, file not created or not fully
// written). systemError, when given, gets errno of a file that could not be
// created or written (0 for the other failures).
int WriteRasterFile(const std::filesystem::path &path, const image::Raster &image,
                    FileTypeCode type, int *systemError = nullptr);

} // namespace r57::output
