#include "image/codecs/codec_adapters.h"
#include "image/codecs/png_data_bound.h"
#include "image/codecs/png_format.h"
#include "image/pixels/convert_to_rgb.h"
#include "raster/image_limits.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace r57::image::detail {
namespace {

// Everything the setjmp frames touch lives here, never in their locals.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    char message[256] = {};
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
    int storedBits = 0; // bits per pixel as stored, before any transform
    int passes = 1;
};

void onError(png_structp png, png_const_charp text) {
    auto *job = static_cast<PngJob *>(png_get_error_ptr(png));
    std::snprintf(job->message, sizeof job->message, "%s", text ? text : "PNG error");
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {
}

// No C++ object with a destructor may live in these two frames: a codec
// error jumps straight back to their setjmp.
bool readHeader(PngJob *job, std::FILE *file) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_structp png = job->png;
    png_infop info = job->info;
    png_init_io(png, file);
    png_set_chunk_malloc_max(png, 8u << 20);
    // Texts, profiles and metadata change no pixel here, and libpng would
    // allocate their declared length before finding the file shorter: skip
    // them unread (their CRCs are still checked piecewise).
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_read_info(png, info);
    job->width = png_get_image_width(png, info);
    job->height = png_get_image_height(png, info);
    if (!imageSizeAcceptable(job->width, job->height))
        return true; // the caller refuses it before any pixel allocation
    const int colourType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    job->storedBits = depth * png_get_channels(png, info);
    if (depth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    job->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    job->channels = png_get_channels(png, info);
    return true;
}

bool readRows(PngJob *job, png_bytepp rows) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    png_read_image(job->png, rows);
    png_read_end(job->png, nullptr);
    return true;
}

// Reads every row into one scratch row, for a file whose image data cannot
// fill the image: libpng gives its own verdict where the data runs out,
// without the whole image being allocated first.
bool readRowsIntoOne(PngJob *job, png_bytep row) {
    if (setjmp(png_jmpbuf(job->png)))
        return false;
    for (int pass = 0; pass < job->passes; ++pass)
        for (png_uint_32 y = 0; y < job->height; ++y)
            png_read_row(job->png, row, nullptr);
    png_read_end(job->png, nullptr);
    return true;
}

std::string tooLarge(unsigned long long w, unsigned long long h) {
    return "PNG image of " + std::to_string(w) + " x " + std::to_string(h) +
           " pixels is too large (at most " + std::to_string(kMaxImagePixels) + " pixels, " +
           std::to_string(kMaxImageSide) + " per side)";
}

// The size from the header chunk, read directly: libpng reads on to the
// first data chunk before it reports the size, and a few bytes declaring a
// huge image must be refused as too large, not as damaged.
bool declaredSize(std::FILE *file, unsigned long long &w, unsigned long long &h) {
    unsigned char head[24];
    const bool ok = std::fread(head, 1, sizeof head, file) == sizeof head &&
                    std::memcmp(head + 12, "IHDR", 4) == 0;
    std::fseek(file, 0, SEEK_SET);
    if (!ok)
        return false;
    w = pngUint32(head + 16);
    h = pngUint32(head + 20);
    return true;
}

// The declared lengths of all image data chunks together (more than the
// file holds when it is cut short), from the chunk headers alone.
unsigned long long imageDataBytes(std::FILE *file) {
    unsigned long long total = 0;
    if (std::fseek(file, 8, SEEK_SET) == 0) {
        unsigned char head[8];
        while (std::fread(head, 1, sizeof head, file) == sizeof head) {
            const unsigned long long length = pngUint32(head);
            if (std::memcmp(head + 4, "IDAT", 4) == 0)
                total += length;
            if (std::memcmp(head + 4, "IEND", 4) == 0 ||
                std::fseek(file, static_cast<long>(length + 4), SEEK_CUR) != 0)
                break;
        }
    }
    std::fseek(file, 0, SEEK_SET);
    return total;
}

// True when `dataBytes` of deflate data cannot inflate to the image; the
// filtered rows hold at least the pixels' own bits.
bool cannotHoldTheImage(const PngJob &job, unsigned long long dataBytes) {
    const unsigned long long pixelBytes = static_cast<unsigned long long>(job.width) * job.height *
                                          static_cast<unsigned>(job.storedBits) / 8;
    return !deflateCanReach(dataBytes, pixelBytes);
}

} // namespace

ReadResult readPng(std::FILE *file, Raster &out) {
    if (readPngFast(file, out))
        return {};
    if (std::fseek(file, 0, SEEK_SET) != 0)
        return {ReadStatus::CannotOpen, "cannot read the PNG image"};
    return readPngWithLibpng(file, out);
}

ReadResult readPngWithLibpng(std::FILE *file, Raster &out) {
    unsigned long long declaredW = 0, declaredH = 0;
    if (declaredSize(file, declaredW, declaredH) && declaredW > 0 && declaredH > 0 &&
        !imageSizeAcceptable(static_cast<long long>(declaredW), static_cast<long long>(declaredH)))
        return {ReadStatus::TooLarge, tooLarge(declaredW, declaredH)};
    const unsigned long long dataBytes = imageDataBytes(file);
    PngJob job;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, onError, onWarning);
    if (job.png)
        job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        png_destroy_read_struct(job.png ? &job.png : nullptr, nullptr, nullptr);
        return {ReadStatus::OutOfMemory, "out of memory while opening the PNG image"};
    }
    ReadResult result;
    try {
        if (!readHeader(&job, file)) {
            result = {ReadStatus::Corrupt, std::string("damaged PNG image: ") + job.message};
        } else if (!imageSizeAcceptable(job.width, job.height)) {
            result = {ReadStatus::TooLarge, "PNG image of " + std::to_string(job.width) + " x " +
                                                std::to_string(job.height) +
                                                " pixels is too large (at most " +
                                                std::to_string(kMaxImagePixels) + " pixels, " +
                                                std::to_string(kMaxImageSide) + " per side)"};
        } else if (job.channels != 3 && job.channels != 4) {
            result = {ReadStatus::Corrupt, "unsupported PNG pixel layout"};
        } else if (cannotHoldTheImage(job, dataBytes)) {
            // A few bytes declaring a large image: refused where libpng finds
            // the data missing, without allocating and filling the image.
            std::vector<png_byte> row(png_get_rowbytes(job.png, job.info));
            readRowsIntoOne(&job, row.data());
            result = {ReadStatus::Corrupt,
                      std::string("damaged PNG image: ") +
                          (job.message[0] ? job.message : "Not enough image data")};
        } else {
            const int w = static_cast<int>(job.width);
            const int h = static_cast<int>(job.height);
            Raster image(w, h, Raster::Unfilled{});
            std::vector<std::uint8_t> rgba;
            std::vector<png_bytep> rows(static_cast<std::size_t>(h));
            if (job.channels == 4) {
                rgba.resize(4 * static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
                for (int y = 0; y < h; ++y)
                    rows[static_cast<std::size_t>(y)] =
                        rgba.data() + 4 * static_cast<std::size_t>(w) * static_cast<std::size_t>(y);
            } else {
                for (int y = 0; y < h; ++y)
                    rows[static_cast<std::size_t>(y)] = image.row(y);
            }
            if (!readRows(&job, rows.data())) {
                result = {ReadStatus::Corrupt, std::string("damaged PNG image: ") + job.message};
            } else {
                if (job.channels == 4)
                    for (int y = 0; y < h; ++y)
                        convertRowToRgb(rows[static_cast<std::size_t>(y)], PixelLayout::Rgba, w,
                                        image.row(y));
                out = std::move(image);
            }
        }
    } catch (const std::bad_alloc &) {
        result = {ReadStatus::OutOfMemory, "out of memory while reading the PNG image"};
    }
    png_destroy_read_struct(&job.png, &job.info, nullptr);
    return result;
}

} // namespace r57::image::detail
