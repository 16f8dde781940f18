#include "album/page_composition.h"

#include "album/album_folder.h"
#include "image/codecs/read_image_file.h"
#include "output/save_composed_scan.h"

#include <memory>
#include <system_error>

namespace r57::album {

namespace fs = std::filesystem;

image::ComposedScan composePage(const fs::path &album, const PageRecord &page,
                                image::Screenshot keep, std::string &problem) {
    const fs::path folder = pageFolder(album, page.number);
    const fs::path board = folder / page.boardFile;
    std::error_code code;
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
    image::ComposedScan scan =
        page.look
            ? image::ComposeScanAt(board, page.strips, std::move(screenshot), page.compose,
                                   page.detected, *page.look, keep)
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

} // namespace r57::album
