/*
 * Reads an image file into a raster, turns the reader's status into one of the load result codes,
 * and in strip mode cuts the image into header, body and footer strips while also keeping the
 * whole image. The result is built in a local BoardImage and moved into `out` only at the end, so
 * every failure return leaves `out` as it was. Running out of memory while reading or splitting is
 * caught and reported as kLoadError.
 */
#include "image/composition/load_board_image.h"

#include "image/codecs/read_image_file.h"
#include "image/composition/strip_split.h"

#include <new>

namespace r57::image {

int LoadBoardImage(const std::filesystem::path &file, const BoardLoadOptions &options,
                   BoardImage &out, std::string *message) {
    // Stores the text only when the caller passed a message pointer, and hands back the code so
    // that each failure path is a single return.
    auto fail = [&](int code, std::string text) {
        if (message)
            *message = std::move(text);
        return code;
    };
    try {
        Raster whole;
        ReadResult read = readImageFile(file, whole);
        // Corrupt, TooLarge and OutOfMemory all map to kLoadError; only CannotOpen and NotAnImage
        // get codes of their own.
        switch (read.status) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::CannotOpen:
            return fail(kLoadFailed, std::move(read.message));
        case ReadStatus::NotAnImage:
            return fail(kLoadNoImage, std::move(read.message));
        case ReadStatus::Corrupt:
        case ReadStatus::TooLarge:
        case ReadStatus::OutOfMemory:
            return fail(kLoadError, std::move(read.message));
        }
        BoardImage board;
        board.loadedWidth = whole.width();
        board.loadedHeight = whole.height();
        // Outside strip mode the header height from the options is kept as given; in strip mode it
        // is replaced below by the split's value, e.g. 2000 rows with a footer of 100 give a
        // header of 172.
        board.headerHeight = options.headerHeight;
        board.footerHeight = options.footerHeight;
        board.stripMode = options.stripMode;
        if (options.stripMode) {
            StripSplit split;
            if (!splitStrips(whole, options.footerHeight, split))
                return fail(kLoadError, "the image has " + std::to_string(whole.height()) +
                                            " rows, too few for a footer of " +
                                            std::to_string(options.footerHeight) +
                                            " rows and a body of " + std::to_string(kBodyRows));
            board.headerHeight = split.headerHeight;
            board.header = std::move(split.header);
            board.footer = std::move(split.footer);
            board.body = std::move(split.body);
            // The whole image is moved only after splitStrips has cut its strips from it.
            board.whole = std::move(whole);
        } else {
            board.body = std::move(whole);
        }
        out = std::move(board);
        return kLoadOk;
    } catch (const std::bad_alloc &) {
        return fail(kLoadError, "out of memory while loading " + file.string());
    }
}

} // namespace r57::image
