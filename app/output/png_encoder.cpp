#include "png_encoder.h"

#include <csetjmp>

#include <png.h>
#include <zlib.h>

namespace r57::output {

namespace {

// A failing sink is remembered and the rest of the bytes dropped, so that
// no jump ever leaves the write callback.
struct SinkState {
    ByteSink *sink;
    bool failed;
};

void writeToSink(png_structp png, png_bytep bytes, png_size_t size) {
    auto *state = static_cast<SinkState *>(png_get_io_ptr(png));
    if (!state->failed && !state->sink->write(bytes, size)) {
        state->failed = true;
    }
}

void flushSink(png_structp) {
}

// libpng errors arrive here and jump back to the frame below.
void onPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {
}

// Holds no object with a destructor: a libpng error jumps back into it.
bool compress(png_structp png, png_infop info, SinkState *state, const image::Raster *image,
              const PngSettings *settings) {
    if (setjmp(png_jmpbuf(png)) != 0) {
        return false;
    }
    png_set_write_fn(png, state, writeToSink, flushSink);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image->width()),
                 static_cast<png_uint_32>(image->height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, settings->filter);
    png_set_compression_level(png, settings->level);
    png_set_compression_strategy(png, settings->strategy);
    png_set_compression_buffer_size(png, 256 * 1024);
    png_write_info(png, info);
    for (int y = 0; y < image->height(); ++y) {
        png_write_row(png, image->row(y));
    }
    png_write_end(png, info);
    return true;
}

} // namespace

PngSettings defaultPngSettings() {
    return {PNG_FILTER_PAETH, 1, Z_RLE};
}

bool encodePng(const image::Raster &image, ByteSink &sink) {
    return encodePng(image, sink, defaultPngSettings());
}

bool encodePng(const image::Raster &image, ByteSink &sink, const PngSettings &settings) {
    if (image.empty()) {
        return false;
    }
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    SinkState state{&sink, false};
    const bool encoded = compress(png, info, &state, &image, &settings);
    png_destroy_write_struct(&png, &info);
    return encoded && !state.failed;
}

} // namespace r57::output
