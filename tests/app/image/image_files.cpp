/*
 * Encodes PNG files in memory with libpng from a PngSpec and writes byte vectors to disk, so
 * loading tests can produce any colour type, bit depth, palette or transparency chunk they need.
 * encodePng sends libpng's output through pngToVector into a local vector, and nothing reaches a
 * file until the caller passes those bytes to writeBytes.
 */
#include "image_files.h"

#include <png.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace r57::image::test {
namespace {

// libpng write callback: the io pointer is the vector registered with png_set_write_fn, and each
// chunk libpng emits is appended to it in order.
void pngToVector(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<std::vector<std::uint8_t> *>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

} // namespace

std::vector<std::uint8_t> encodePng(const PngSpec &s) {
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an encode error by jumping back here, so the write struct is freed and the
    // failure becomes an exception instead of a return value.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("png encode failed");
    }
    png_set_write_fn(png, &out, pngToVector, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height),
                 s.bitDepth, s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    // The palette is read in whole RGB triples, so a trailing one or two bytes are ignored; for
    // example, 7 palette bytes give 2 entries.
    for (std::size_t i = 0; i + 2 < s.palette.size(); i += 3)
        pal.push_back({s.palette[i], s.palette[i + 1], s.palette[i + 2]});
    if (!pal.empty())
        png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    if (!s.trns.empty())
        png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(png, info);
    // Row pointers step by libpng's own row size, so pixels must already be packed as the PNG
    // stores them; for example, a 3-pixel-wide 8-bit RGB image takes 9 bytes per row.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    std::vector<png_bytep> rows(static_cast<std::size_t>(s.height));
    for (int y = 0; y < s.height; ++y)
        rows[static_cast<std::size_t>(y)] =
            const_cast<png_bytep>(s.pixels.data()) + rowBytes * static_cast<std::size_t>(y);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// trunc replaces any file already at the path, and an empty vector leaves an empty file, which the
// loading tests use as a case of their own.
void writeBytes(const std::filesystem::path &path, const std::vector<std::uint8_t> &bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

} // namespace r57::image::test
