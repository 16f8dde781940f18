#include "raster_writer.h"

#include "output/atomic_file.h"
#include "output/jpeg_encoder.h"
#include "output/png_encoder.h"

namespace r57::output {

int WriteRasterFile(const std::filesystem::path &path, const image::Raster &image,
                    FileTypeCode type) {
    if (image.empty() || (type != FileTypeCode::Jpeg && type != FileTypeCode::Png)) {
        return kWriteFailed;
    }
    AtomicFileSink file(path);
    if (!file.ok()) {
        return kWriteFailed;
    }
    const bool encoded =
        type == FileTypeCode::Jpeg ? encodeJpeg(image, file) : encodePng(image, file);
    return encoded && file.commit() ? kWriteOk : kWriteFailed;
}

} // namespace r57::output
