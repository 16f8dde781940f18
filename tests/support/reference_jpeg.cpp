/*
 * Encodes pixel rows into an in-memory JPEG with libjpeg's compressor, so tests get JPEG input
 * that the code under test did not produce. Both public overloads only build a row callback and
 * pass it to encode. The packed-buffer overload points into the caller's vector, and the Raster
 * overload hands over the raster's own rows as three-component RGB. encode configures the
 * compressor, pulls one scanline per callback call from row 0 down, and copies the
 * library-allocated output into a vector.
 */
#include "reference_jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <functional>

#include <jpeglib.h>

namespace r57::testing {

namespace {

std::vector<std::uint8_t> encode(int width, int height, int components,
                                 const std::function<const std::uint8_t *(int)> &row,
                                 ReferenceJpeg settings) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(width);
    cinfo.image_height = static_cast<JDIMENSION>(height);
    cinfo.input_components = components;
    // Any component count other than 1 or 3 is labelled CMYK.
    cinfo.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults derives its choices from in_color_space, so it must follow that line. The
    // quality and sampling overrides must follow it, or the defaults would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    if (settings.fourToOne) {
        // Only the luma component changes, from the default 2 x 2 to 4 x 1, while chroma keeps
        // factor 1, which gives 4:1:1.
        cinfo.comp_info[0].h_samp_factor = 4;
        cinfo.comp_info[0].v_samp_factor = 1;
    }
    // The accurate integer DCT keeps the output bytes independent of floating-point behaviour.
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // next_scanline advances with each write, so the callback is asked for rows 0 to height -
        // 1 once each, in order.
        JSAMPROW line = const_cast<JSAMPROW>(row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &line, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    // jpeg_mem_dest allocated the buffer with malloc, so the bytes are copied out and the buffer
    // is then released with free.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

} // namespace

std::vector<std::uint8_t> referenceJpeg(int width, int height, int components,
                                        const std::vector<std::uint8_t> &pixels,
                                        ReferenceJpeg settings) {
    // For example, width 640 with 3 components gives 1920 bytes per row, so row 2 starts at offset
    // 3840.
    const std::size_t rowBytes = static_cast<std::size_t>(width) * components;
    return encode(
        width, height, components,
        [&](int y) { return pixels.data() + static_cast<std::size_t>(y) * rowBytes; }, settings);
}

std::vector<std::uint8_t> referenceJpeg(const image::Raster &image, ReferenceJpeg settings) {
    return encode(
        image.width(), image.height(), 3, [&](int y) { return image.row(y); }, settings);
}

} // namespace r57::testing
