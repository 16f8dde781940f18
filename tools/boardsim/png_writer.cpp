#include "png_writer.h"

#include <csetjmp>
#include <png.h>

namespace r57::boardsim {

namespace {

struct Output {
    std::vector<std::uint8_t> *bytes;
    bool failed = false;
};

// No exception may cross libpng's C frames: a failed append is remembered.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto *out = static_cast<Output *>(png_get_io_ptr(png));
    if (out->failed) {
        return;
    }
    try {
        out->bytes->insert(out->bytes->end(), data, data + length);
    } catch (...) {
        out->failed = true;
    }
}

void flushNothing(png_structp) {
}

// libpng reports errors by longjmp; this frame holds no C++ objects that
// need unwinding between setjmp and the calls that may jump.
bool encodeInto(Output &out, int width, int height, const std::uint8_t *rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Noisy paper barely compresses; the fastest level keeps start-up short.
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    for (int y = 0; y < height; ++y) {
        png_write_row(png, rgb + stride * static_cast<std::size_t>(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return !out.failed;
}

} // namespace

std::vector<std::uint8_t> encodePngRgb(int width, int height, std::span<const std::uint8_t> rgb) {
    std::vector<std::uint8_t> out;
    if (width <= 0 || height <= 0 ||
        rgb.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
        return out;
    }
    Output sink{&out};
    if (!encodeInto(sink, width, height, rgb.data())) {
        out.clear();
    }
    return out;
}

bool hasPngSignature(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
}

} // namespace r57::boardsim
