#include "image/codecs/codec_adapters.h"
#include "image/codecs/stdio_file.h"
#include "image/pixels/convert_to_rgb.h"
#include "raster/image_limits.h"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>

namespace r57::image::detail {
namespace {

// Everything the setjmp frames touch lives here, never in their locals.
struct JpegJob {
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool damaged; // libjpeg reported corrupt or missing data and carried on
    bool cmyk;
};

JpegJob *jobOf(j_common_ptr c) {
    return static_cast<JpegJob *>(c->client_data);
}

void onErrorExit(j_common_ptr c) {
    JpegJob *job = jobOf(c);
    (*c->err->format_message)(c, job->message);
    std::longjmp(job->jump, 1);
}

// Level -1 is a warning about damaged data (a truncated file included):
// libjpeg would go on and fill the rest with grey; we refuse the image.
void onEmitMessage(j_common_ptr c, int level) {
    JpegJob *job = jobOf(c);
    if (level < 0 && !job->damaged) {
        job->damaged = true;
        (*c->err->format_message)(c, job->message);
    }
}

// No C++ object with a destructor may live in these two frames: a codec
// error jumps straight back to their setjmp.
bool readHeader(JpegJob *job, std::FILE *file) {
    if (setjmp(job->jump))
        return false;
    jpeg_create_decompress(&job->cinfo);
    job->cinfo.client_data = job;
    job->cinfo.mem->max_memory_to_use = 256L << 20;
    jpeg_stdio_src(&job->cinfo, file);
    jpeg_read_header(&job->cinfo, TRUE);
    if (job->cinfo.jpeg_color_space == JCS_CMYK || job->cinfo.jpeg_color_space == JCS_YCCK) {
        job->cinfo.out_color_space = JCS_CMYK;
        job->cmyk = true;
    } else {
        job->cinfo.out_color_space = JCS_RGB;
    }
    jpeg_calc_output_dimensions(&job->cinfo);
    return true;
}

bool readRows(JpegJob *job, std::uint8_t *pixels, std::size_t stride, std::uint8_t *cmykRow) {
    if (setjmp(job->jump))
        return false;
    j_decompress_ptr c = &job->cinfo;
    jpeg_start_decompress(c);
    while (c->output_scanline < c->output_height) {
        std::uint8_t *dst = pixels + stride * c->output_scanline;
        JSAMPROW row = job->cmyk ? cmykRow : dst;
        if (jpeg_read_scanlines(c, &row, 1) != 1)
            return false;
        if (job->cmyk)
            convertRowToRgb(cmykRow, PixelLayout::Cmyk, static_cast<int>(c->output_width), dst);
    }
    jpeg_finish_decompress(c);
    return true;
}

// Huffman coding spends at least a bit on each block's DC value, so a file
// with fewer bytes than an eighth of a component's blocks cannot be whole:
// it is refused before a buffer for the declared size is made. (Arithmetic
// coding can go below a bit a block.)
bool tooShortForItsBlocks(std::FILE *file, const jpeg_decompress_struct &c) {
    const std::optional<std::uintmax_t> length = fileLength(file);
    if (c.arith_code || c.num_components <= 0 || !length)
        return false;
    unsigned long long fewest = ~0ull;
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info &k = c.comp_info[i];
        fewest = std::min(fewest,
                          static_cast<unsigned long long>(k.width_in_blocks) * k.height_in_blocks);
    }
    return *length < fewest / 8;
}

} // namespace

ReadResult readJpeg(std::FILE *file, Raster &out) {
    auto *job = new (std::nothrow) JpegJob{};
    if (!job)
        return {ReadStatus::OutOfMemory, "out of memory while opening the JPEG image"};
    job->cinfo.err = jpeg_std_error(&job->err);
    job->err.error_exit = onErrorExit;
    job->err.emit_message = onEmitMessage;
    job->cinfo.client_data = job;
    ReadResult result;
    try {
        if (!readHeader(job, file)) {
            result = {ReadStatus::Corrupt, std::string("damaged JPEG image: ") + job->message};
        } else if (!imageSizeAcceptable(job->cinfo.output_width, job->cinfo.output_height)) {
            result = {ReadStatus::TooLarge,
                      "JPEG image of " + std::to_string(job->cinfo.output_width) + " x " +
                          std::to_string(job->cinfo.output_height) +
                          " pixels is too large (at most " + std::to_string(kMaxImagePixels) +
                          " pixels, " + std::to_string(kMaxImageSide) + " per side)"};
        } else if (tooShortForItsBlocks(file, job->cinfo)) {
            result = {ReadStatus::Corrupt,
                      "damaged JPEG image: the file is too short for the size it declares"};
        } else {
            const int w = static_cast<int>(job->cinfo.output_width);
            const int h = static_cast<int>(job->cinfo.output_height);
            Raster image(w, h, Raster::Unfilled{});
            std::vector<std::uint8_t> cmykRow(job->cmyk ? 4 * static_cast<std::size_t>(w) : 0);
            if (!readRows(job, image.data(), image.stride(), cmykRow.data()) || job->damaged) {
                result = {ReadStatus::Corrupt, std::string("damaged JPEG image: ") + job->message};
            } else {
                out = std::move(image);
            }
        }
    } catch (const std::bad_alloc &) {
        result = {ReadStatus::OutOfMemory, "out of memory while reading the JPEG image"};
    }
    jpeg_destroy_decompress(&job->cinfo);
    delete job;
    return result;
}

} // namespace r57::image::detail
