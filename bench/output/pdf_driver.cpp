// The PDF side of the img2pdf comparison, as a whole process:
//   r57_pdf_driver make-png OUT.png [WIDTH HEIGHT]   synthetic board as PNG
//   r57_pdf_driver IN.png OUT.pdf                    read the PNG, write the page
#include "board_image.h"

#include "output/pdf_writer.h"
#include "output/raster_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace {

bool readPng(const char *path, r57::image::Raster &out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) {
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out = r57::image::Raster(static_cast<int>(image.width), static_cast<int>(image.height));
    if (png_image_finish_read(&image, nullptr, out.data(), static_cast<png_int_32>(out.stride()),
                              nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make-png") == 0) {
        const int width = argc >= 5 ? std::atoi(argv[3]) : 3000;
        const int height = argc >= 5 ? std::atoi(argv[4]) : 2000;
        return r57::output::WriteRasterFile(argv[2], r57::bench::makeBoardImage(width, height),
                                            r57::output::FileTypeCode::Png);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s IN.png OUT.pdf | make-png OUT.png [W H]\n", argv[0]);
        return 2;
    }
    r57::image::Raster image;
    if (!readPng(argv[1], image)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    r57::output::PdfCallbacks callbacks;
    callbacks.error = [](const std::string &message) { std::fputs(message.c_str(), stderr); };
    return r57::output::WritePdfFile(argv[2], image, callbacks);
}
