#pragma once
// Files for album tests: a board scan with ring marks (as the simulated
// board makes them) and a projector screenshot, written once per folder.
#include "album/album_folder.h"
#include "output/png_encoder.h"
#include "output/raster_writer.h"
#include "scan_image.h"
#include "synthetic_raster.h"

#include <chrono>
#include <filesystem>
#include <fstream>

namespace r57::album::test {

struct CaptureFiles {
    std::filesystem::path scan;
    std::filesystem::path screenshot;
};

inline CaptureFiles writeCaptureFiles(const std::filesystem::path &folder, int width = 1200,
                                      int height = 900, unsigned seed = 3) {
    boardsim::ScanSpec spec;
    spec.width = width;
    spec.height = height;
    spec.seed = seed;
    const std::vector<std::uint8_t> png = boardsim::generateScanPng(spec);
    CaptureFiles files{folder / "scan.png", folder / "shot.png"};
    std::ofstream(files.scan, std::ios::binary)
        .write(reinterpret_cast<const char *>(png.data()),
               static_cast<std::streamsize>(png.size()));
    output::WriteRasterFile(files.screenshot,
                            r57::testing::makePattern(spec.monitorWidth, spec.monitorHeight, seed),
                            output::FileTypeCode::Png);
    return files;
}

// A page as `r57cli album add` makes one, with the marks it detected.
inline NewPage
newPage(const CaptureFiles &files,
        std::chrono::system_clock::time_point when = std::chrono::system_clock::now()) {
    const image::ComposedScan scan =
        image::ComposeScan(files.scan, {}, nullptr, image::ComposeSettings{});
    NewPage page;
    page.boardFile = files.scan;
    page.screenshotFile = files.screenshot;
    page.detected = scan.detected;
    page.foundMarks = scan.foundMarks;
    page.captured = when;
    return page;
}

} // namespace r57::album::test
