/*
 * Rebuilds a page's image from the files in its folder and keeps the result as a PNG beside them.
 * composePage loads the optional screenshot and composes the board scan, at the recorded look when
 * the page has one. pageImage turns that scan into the output raster. composedPage first looks for
 * a kept PNG whose name is a hash of the page's JSON; if there is none, it composes, deflates and
 * keeps the result. A kept file is therefore never updated in place: any change to the record
 * changes the name it is looked up by.
 */
#include "album/page_composition.h"

#include "album/album_folder.h"
#include "image/codecs/png_chunks.h"
#include "image/codecs/read_image_file.h"
#include "image/codecs/stdio_file.h"
#include "output/atomic_file.h"
#include "output/band_deflate.h"
#include "output/png_encoder.h"
#include "output/save_composed_scan.h"
#include "platform/system/regular_file.h"

#include <cstdint>
#include <cstdio>

#include <memory>
#include <system_error>

namespace r57::album {

namespace fs = std::filesystem;

image::ComposedScan composePage(const fs::path &album, const PageRecord &page,
                                image::Screenshot keep, std::string &problem) {
    const fs::path folder = pageFolder(album, page.number);
    const fs::path board = folder / page.boardFile;
    std::error_code code;
    // The error_code overload reports a missing or unreadable path as false instead of throwing.
    if (!fs::is_regular_file(board, code)) {
        problem = board.string() + ": missing";
        return {};
    }
    std::shared_ptr<const image::Raster> screenshot;
    if (!page.screenshotFile.empty()) {
        image::Raster shot;
        const fs::path file = folder / page.screenshotFile;
        const image::ReadResult read = image::readImageFile(file, shot);
        if (read.status != image::ReadStatus::Ok) {
            problem = file.string() + ": " + read.message;
            return {};
        }
        screenshot = std::make_shared<const image::Raster>(std::move(shot));
    }
    // With a look, the composition is placed at the stored detection and adjustment. Without one,
    // ComposeScan is given neither.
    image::ComposedScan scan =
        page.look
            ? image::ComposeScanAt(board, page.strips, std::move(screenshot), page.compose,
                                   {page.detected, page.foundMarks}, *page.look, keep)
            : image::ComposeScan(board, page.strips, std::move(screenshot), page.compose, keep);
    if (!scan.hasBoard())
        problem =
            board.string() + ": " + (scan.message.empty() ? "not a board scan" : scan.message);
    return scan;
}

std::optional<image::Raster> pageImage(const fs::path &album, const PageRecord &page,
                                       std::string &problem) {
    image::ComposedScan scan = composePage(album, page, image::Screenshot::Release, problem);
    if (!scan.hasBoard())
        return std::nullopt;
    // The board body is moved into the base, so scan.board no longer holds it after this.
    if (!scan.composed()) {
        // Shown at capture as the whitened board alone: exported the same way.
        scan.composition = {};
        scan.composition.base = std::make_shared<const image::Raster>(std::move(scan.board.body));
    }
    output::OutputImage out = output::MakeOutputImage(output::composedScanSource(scan, true));
    if (out.status != output::OutputImageStatus::Ok) {
        problem = pageFolder(album, page.number).string() + ": could not be composed";
        return std::nullopt;
    }
    return std::move(out.image);
}

fs::path composedPageFile(const fs::path &album, const PageRecord &page) {
    // FNV-1a over the page as written, which holds all a composition follows.
    std::uint64_t hash = 1469598103934665603ULL;
    // The prefix is hashed first, so changing it renames every kept file at once.
    for (const unsigned char c : "composed 1\n" + pageJson(page)) {
        hash ^= c;
        hash *= 1099511628211ULL;
    }
    char name[40];
    // %016llx zero-pads to sixteen hex digits. A hash of 0xab therefore gives
    // composed-00000000000000ab.png, and its 29 characters fit the 40-byte buffer.
    std::snprintf(name, sizeof name, "composed-%016llx.png", static_cast<unsigned long long>(hash));
    return pageFolder(album, page.number) / name;
}

std::optional<ComposedPageData> keptComposition(const fs::path &album, const PageRecord &page) {
    const fs::path file = composedPageFile(album, page);
    std::error_code code;
    if (!fs::is_regular_file(file, code))
        return std::nullopt;
    image::SimplePng png;
    {
        image::FileHandle handle(platform::openRegularFile(file));
        // PNG colour type 2 is truecolour RGB with no alpha. Any other kind is treated as no kept
        // file.
        if (!handle || !image::readSimplePng(handle.get(), png) || png.header.colourType != 2)
            return std::nullopt;
    }
    image::Raster::Bytes rows;
    // The rows are inflated only to prove that the stream is whole. The data returned is the
    // stream still deflated.
    if (!image::inflateSimplePng(png, rows))
        return std::nullopt;
    return ComposedPageData{static_cast<int>(png.header.width), static_cast<int>(png.header.height),
                            std::move(png.zlib)};
}

bool keepComposition(const fs::path &album, const PageRecord &page, const ComposedPageData &data) {
    const fs::path file = composedPageFile(album, page);
    output::AtomicFileSink sink(file);
    if (!sink.ok() || !output::writePngFromDeflatedRows(data.width, data.height, data.zlib, sink) ||
        !sink.commit())
        return false;
    std::error_code code;
    // This runs after the commit, so a failed write never removes the previous file. Every other
    // composed-* file in the folder is then removed, and errors are ignored.
    for (const auto &entry : fs::directory_iterator(file.parent_path(), code)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("composed-", 0) == 0 && entry.path() != file)
            fs::remove(entry.path(), code);
    }
    return true;
}

std::optional<ComposedPageData> composedPage(const fs::path &album, const PageRecord &page,
                                             std::string &problem) {
    if (auto kept = keptComposition(album, page))
        return kept;
    const std::optional<image::Raster> image = pageImage(album, page, problem);
    ComposedPageData data;
    // A deflate failure leaves problem empty, hence the fallback message below. A pageImage
    // failure has already set it.
    if (!image ||
        !output::deflateFilteredRows(*image, output::deflateBandsFor(*image), data.zlib)) {
        if (problem.empty())
            problem = "out of memory";
        return std::nullopt;
    }
    data.width = image->width();
    data.height = image->height();
    // A failed keep is ignored: the data is still returned, and the next call composes again.
    keepComposition(album, page, data);
    return data;
}

bool keepPageComposition(const fs::path &album, int number) {
    std::string error;
    const auto page = readPage(album, number, error);
    return page && composedPage(album, *page, error);
}

} // namespace r57::album
