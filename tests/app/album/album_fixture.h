#pragma once
// Files for album tests: a board scan with ring marks (as the simulated
// board makes them) and a projector screenshot, written once per folder.
#include "album/album_folder.h"
#include "image/codecs/read_image_file.h"
#include "output/png_encoder.h"
#include "output/raster_writer.h"
#include "scan_image.h"
#include "synthetic_raster.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>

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

// A page as `r57cli album add` makes one: composed, with the marks it
// detected and where the projection went.
inline NewPage
newPage(const CaptureFiles &files,
        std::chrono::system_clock::time_point when = std::chrono::system_clock::now()) {
    image::Raster shot;
    image::readImageFile(files.screenshot, shot);
    const image::ComposedScan scan =
        image::ComposeScan(files.scan, {}, std::make_shared<const image::Raster>(std::move(shot)),
                           image::ComposeSettings{}, image::Screenshot::Release);
    NewPage page = newPageFor(scan, files.scan);
    page.screenshotFile = files.screenshot;
    page.captured = when;
    return page;
}

} // namespace r57::album::test
