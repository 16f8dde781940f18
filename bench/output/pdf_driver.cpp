// The PDF side of the img2pdf comparison, as a whole process:
//   r57_pdf_driver make-png OUT.png [WIDTH HEIGHT]   synthetic board as PNG
//   r57_pdf_driver IN.png OUT.pdf                    the page from the PNG file (its
//                                                    image data kept as it is)
//   r57_pdf_driver --decode IN.png OUT.pdf           the page from the decoded pixels, as
//                                                    from a composed image (deflated on
//                                                    two threads)
#include "board_image.h"

#include "image/codecs/read_image_file.h"
#include "output/pdf_writer.h"
#include "output/raster_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    if (argc >= 3 && std::strcmp(argv[1], "make-png") == 0) {
        const int width = argc >= 5 ? std::atoi(argv[3]) : 3000;
        const int height = argc >= 5 ? std::atoi(argv[4]) : 2000;
        return r57::output::WriteRasterFile(argv[2], r57::bench::makeBoardImage(width, height),
                                            r57::output::FileTypeCode::Png);
    }
    r57::output::PdfCallbacks callbacks;
    callbacks.error = [](const std::string &message) { std::fputs(message.c_str(), stderr); };
    if (argc == 4 && std::strcmp(argv[1], "--decode") == 0) {
        r57::image::Raster image;
        if (r57::image::readImageFile(argv[2], image).status != r57::image::ReadStatus::Ok) {
            std::fprintf(stderr, "cannot read %s\n", argv[2]);
            return 1;
        }
        return r57::output::WritePdfFile(argv[3], image, callbacks);
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s [--decode] IN.png OUT.pdf | make-png OUT.png [W H]\n",
                     argv[0]);
        return 2;
    }
    return r57::output::WritePdfFileFromPng(argv[2], argv[1], callbacks);
}
