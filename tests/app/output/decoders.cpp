/*
 * Decoding helpers for the output tests that use libjpeg and libpng directly. They read a file
 * into bytes, decode a JPEG from memory while recording header details such as sampling factors,
 * quantisation tables, the progressive and arithmetic flags and comment presence, and decode only
 * 8-bit RGB PNGs. They also build libjpeg's standard tables for a quality and compare two rasters.
 * Both decoders turn library errors into a longjmp back to a setjmp in a helper function and
 * return nullopt on failure.
 */
#include "decoders.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include <jpeglib.h>
#include <png.h>

namespace r57::output::test {

// A file that cannot be opened yields an empty vector rather than an error.
std::vector<unsigned char> readBytes(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool holds(const std::filesystem::path &file, const std::string &text) {
    const auto bytes = readBytes(file);
    return std::string(bytes.begin(), bytes.end()) == text;
}

namespace {

// manager must stay the first member: libjpeg holds a pointer to it in cinfo->err, which jpegExit
// casts back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to readJpeg's
// setjmp.
void jpegExit(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors *>(cinfo->err)->jump, 1);
}
void jpegSilent(j_common_ptr) {
}

// All state lives in the caller and is reached through pointers, so nothing local to this frame
// has to survive the longjmp.
bool readJpeg(jpeg_decompress_struct *cinfo, JpegErrors *errors,
              const std::vector<unsigned char> *bytes, JpegInfo *info) {
    cinfo->err = jpeg_std_error(&errors->manager);
    errors->manager.error_exit = jpegExit;
    errors->manager.output_message = jpegSilent;
    // A nonzero return means a library error jumped here; the decompressor is destroyed before
    // reporting failure.
    if (setjmp(errors->jump) != 0) {
        jpeg_destroy_decompress(cinfo);
        return false;
    }
    jpeg_create_decompress(cinfo);
    // Only COM markers are saved, so marker_list is non-null exactly when the file holds a
    // comment.
    jpeg_save_markers(cinfo, JPEG_COM, 0xffff);
    jpeg_mem_src(cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
    jpeg_read_header(cinfo, TRUE);
    info->width = static_cast<int>(cinfo->image_width);
    info->height = static_cast<int>(cinfo->image_height);
    info->components = cinfo->num_components;
    info->progressive = cinfo->progressive_mode != 0;
    info->arithmetic = cinfo->arith_code != 0;
    info->hasComment = cinfo->marker_list != nullptr;
    // At most three components are recorded, matching the arrays' size.
    for (int c = 0; c < cinfo->num_components && c < 3; ++c) {
        info->hSamp[c] = cinfo->comp_info[c].h_samp_factor;
        info->vSamp[c] = cinfo->comp_info[c].v_samp_factor;
        info->quantTableOf[c] = cinfo->comp_info[c].quant_tbl_no;
    }
    // Only tables 0 and 1 are copied; a table the file does not define stays all zero.
    for (int t = 0; t < 2; ++t) {
        if (cinfo->quant_tbl_ptrs[t] != nullptr) {
            for (int i = 0; i < 64; ++i) {
                info->quant[t][i] = cinfo->quant_tbl_ptrs[t]->quantval[i];
            }
        }
    }
    // Requests three-channel RGB output so that each scanline fills one row of the RGB raster.
    cinfo->out_color_space = JCS_RGB;
    jpeg_start_decompress(cinfo);
    info->pixels = image::Raster(info->width, info->height);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = info->pixels.row(static_cast<int>(cinfo->output_scanline));
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return true;
}

// libpng error handlers must not return, so this jumps back to readPng's setjmp.
void pngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void pngWarning(png_structp, png_const_charp) {
}

struct PngSource {
    const std::vector<unsigned char> *bytes;
    std::size_t offset;
};

// Serves libpng's reads from the byte vector; a read past the end raises png_error, which ends in
// the same jump.
void pngRead(png_structp png, png_bytep out, png_size_t size) {
    auto *src = static_cast<PngSource *>(png_get_io_ptr(png));
    if (src->offset + size > src->bytes->size()) {
        png_error(png, "truncated");
    }
    std::copy_n(src->bytes->data() + src->offset, size, out);
    src->offset += size;
}

// Returns false on a library error and on any format other than 8-bit RGB; the format fields are
// filled before that check.
bool readPng(png_structp png, png_infop info, PngSource *source, PngInfo *out) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_read_fn(png, source, pngRead);
    png_read_info(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    out->colourType = png_get_color_type(png, info);
    out->interlace = png_get_interlace_type(png, info);
    // No libpng transforms are set, so rows are copied as stored and only 8-bit RGB fits the
    // raster's three bytes per pixel.
    if (out->bitDepth != 8 || out->colourType != PNG_COLOR_TYPE_RGB) {
        return false;
    }
    const int width = static_cast<int>(png_get_image_width(png, info));
    const int height = static_cast<int>(png_get_image_height(png, info));
    out->pixels = image::Raster(width, height);
    for (int y = 0; y < height; ++y) {
        png_read_row(png, out->pixels.row(y), nullptr);
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

// The result is moved out only when readJpeg succeeds.
std::optional<JpegInfo> decodeJpeg(const std::vector<unsigned char> &bytes) {
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    auto info = std::make_unique<JpegInfo>();
    if (!readJpeg(&cinfo, &errors, &bytes, info.get())) {
        return std::nullopt;
    }
    return std::move(*info);
}

std::optional<PngInfo> decodePng(const std::vector<unsigned char> &bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    png_infop info = png_create_info_struct(png);
    PngSource source{&bytes, 0};
    auto out = std::make_unique<PngInfo>();
    const bool ok = readPng(png, info, &source, out.get());
    // The read structs are freed on both paths, after readPng's frame has returned.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) {
        return std::nullopt;
    }
    return std::move(*out);
}

// jpeg_set_quality with force_baseline TRUE scales the standard tables for the quality and limits
// each entry to 1..255, matching what the writer is expected to emit.
std::array<std::array<unsigned, 64>, 2> standardQuantTables(int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    cinfo.in_color_space = JCS_RGB;
    cinfo.input_components = 3;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    std::array<std::array<unsigned, 64>, 2> tables{};
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 64; ++i) {
            tables[t][i] = cinfo.quant_tbl_ptrs[t]->quantval[i];
        }
    }
    jpeg_destroy_compress(&cinfo);
    return tables;
}

// Rasters of different sizes get largest = 256, above any possible byte difference, and a mean of
// 0.
Difference compare(const image::Raster &a, const image::Raster &b) {
    Difference d;
    if (a.width() != b.width() || a.height() != b.height()) {
        d.largest = 256;
        return d;
    }
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int i = 0; i < 3 * a.width(); ++i) {
            const int diff = std::abs(a.row(y)[i] - b.row(y)[i]);
            sum += diff;
            d.largest = std::max(d.largest, diff);
        }
    }
    // The mean runs over every channel sample: a 2x1 pair differing by 6 in one channel gives 6 /
    // 6 = 1.
    d.mean = static_cast<double>(sum) / (3.0 * a.width() * a.height());
    return d;
}

} // namespace r57::output::test
