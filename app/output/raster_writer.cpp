/*
 * Writes a raster as JPEG or PNG, chosen by type code, through an AtomicFileSink. kWriteOk comes
 * back only when both the encoder and the commit succeed.
 */
#include "raster_writer.h"

#include "output/atomic_file.h"
#include "output/jpeg_encoder.h"
#include "output/png_encoder.h"

namespace r57::output {

int WriteRasterFile(const std::filesystem::path &path, const image::Raster &image,
                    FileTypeCode type, int *systemError) {
    int ignored = 0;
    // A null systemError is bound to a local, so the code below can always assign error.
    int &error = systemError != nullptr ? *systemError : ignored;
    error = 0;
    if (image.empty() || (type != FileTypeCode::Jpeg && type != FileTypeCode::Png)) {
        return kWriteFailed;
    }
    AtomicFileSink file(path);
    if (!file.ok()) {
        error = file.error();
        return kWriteFailed;
    }
    const bool encoded =
        type == FileTypeCode::Jpeg ? encodeJpeg(image, file) : encodePng(image, file);
    if (encoded && file.commit()) {
        return kWriteOk;
    }
    error = file.error();
    return kWriteFailed;
}

} // namespace r57::output
