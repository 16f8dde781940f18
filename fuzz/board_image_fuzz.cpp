// Loading the board's scan. Input: a flags byte (strip mode), a footer
// height byte, then the file's bytes (PNG, JPEG or anything). Properties: a
// loaded image lies within the size limits with its declared size, and in
// strip mode its header, body and footer stack back to the whole image; a
// refused file leaves the output untouched; where the PNG fast path loads a
// file, libpng alone loads the same pixels from it.
#include "fuzz_check.h"
#include "fuzz_scratch.h"
#include "image/codecs/codec_adapters.h"
#include "image/composition/load_board_image.h"
#include "image/composition/strip_split.h"
#include "raster/image_limits.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace r57::image;
namespace fs = std::filesystem;

namespace {

const fs::path &scanFile() {
    static const FuzzScratch scratch("image");
    static const fs::path file = scratch.path() / "GBImage.png";
    return file;
}

// The fast path's result against libpng's on the same file.
void checkFastPathAgreesWithLibpng() {
    Raster fast;
    Raster slow;
    std::FILE *file = std::fopen(scanFile().c_str(), "rb");
    FUZZ_CHECK(file != nullptr);
    const bool loaded = detail::readPngFast(file, fast);
    if (loaded) {
        std::rewind(file);
        FUZZ_CHECK(detail::readPngWithLibpng(file, slow).status == ReadStatus::Ok);
        FUZZ_CHECK(fast.width() == slow.width() && fast.height() == slow.height());
        FUZZ_CHECK(std::memcmp(fast.data(), slow.data(), fast.byteSize()) == 0);
    }
    std::fclose(file);
}

bool sameRows(const Raster &part, const Raster &whole, int firstRow) {
    for (int y = 0; y < part.height(); ++y) {
        if (std::memcmp(part.row(y), whole.row(firstRow + y),
                        3 * static_cast<std::size_t>(whole.width())) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    BoardLoadOptions options;
    options.stripMode = (data[0] & 1) != 0;
    options.footerHeight = data[1];
    options.headerHeight = 7;
    {
        std::ofstream out(scanFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(data + 2), static_cast<std::streamsize>(size - 2));
    }

    checkFastPathAgreesWithLibpng();

    BoardImage board;
    board.body = Raster(1, 1, {1, 2, 3});
    board.loadedWidth = -1;
    std::string message;
    const int result = LoadBoardImage(scanFile(), options, board, &message);
    if (result != kLoadOk) {
        FUZZ_CHECK(result == kLoadNoImage || result == kLoadError);
        FUZZ_CHECK(!message.empty());
        FUZZ_CHECK(board.loadedWidth == -1 && board.body.width() == 1 && board.body.height() == 1 &&
                   board.body.pixel(0, 0) == (Rgb{1, 2, 3}));
        return 0;
    }
    const int width = static_cast<int>(board.loadedWidth);
    const int height = static_cast<int>(board.loadedHeight);
    FUZZ_CHECK(imageSizeAcceptable(width, height));
    FUZZ_CHECK(board.stripMode == options.stripMode);
    FUZZ_CHECK(board.body.width() == width);
    if (!options.stripMode) {
        FUZZ_CHECK(board.body.height() == height);
        FUZZ_CHECK(board.headerHeight == options.headerHeight);
        return 0;
    }
    const Raster &whole = board.whole;
    FUZZ_CHECK(whole.width() == width && whole.height() == height);
    FUZZ_CHECK(board.header.height() == board.headerHeight);
    FUZZ_CHECK(board.body.height() == kBodyRows);
    FUZZ_CHECK(board.footer.height() == options.footerHeight);
    FUZZ_CHECK(board.headerHeight + kBodyRows + options.footerHeight == height);
    FUZZ_CHECK(board.header.height() == 0 || sameRows(board.header, whole, 0));
    FUZZ_CHECK(sameRows(board.body, whole, board.headerHeight));
    FUZZ_CHECK(board.footer.height() == 0 ||
               sameRows(board.footer, whole, board.headerHeight + kBodyRows));
    return 0;
}
