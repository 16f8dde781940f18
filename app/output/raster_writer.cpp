#include "raster_writer.h"

namespace r57::output {

int WriteRasterFile(const std::filesystem::path &, const image::Raster &, FileTypeCode) {
    return kWriteFailed;
}

} // namespace r57::output
