// What the album adds to a capture before it is shown: the page written to
// disk (the board's 2400 x 1800 scan copied as received, the 1920 x 1080
// screenshot encoded as PNG, page.json; each synced). One iteration is one
// page into an album in /tmp, emptied every 40 pages.
#include "album/album_folder.h"
#include "output/raster_writer.h"
#include "scan_image.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <benchmark/benchmark.h>

#include <fstream>

namespace {

namespace fs = std::filesystem;

void AddPage(benchmark::State &state) {
    r57::testing::TempFolder temp("r57-album-bench");
    r57::boardsim::ScanSpec spec;
    spec.width = 2400;
    spec.height = 1800;
    spec.monitorWidth = 1920;
    spec.monitorHeight = 1080;
    const std::vector<std::uint8_t> png = r57::boardsim::generateScanPng(spec);
    const fs::path scan = temp.path() / "scan.png";
    std::ofstream(scan, std::ios::binary)
        .write(reinterpret_cast<const char *>(png.data()),
               static_cast<std::streamsize>(png.size()));
    // A slide: gradients and a dark block, as projected material mostly is,
    // or texture everywhere (the worst case for PNG).
    const r57::image::Raster screenshot = state.range(0) == 0
                                              ? r57::testing::gradientPattern(1920, 1080)
                                              : r57::testing::makePattern(1920, 1080);
    const fs::path album = temp.path() / "album";
    r57::album::NewPage page;
    page.boardFile = scan;
    page.screenshot = &screenshot;
    int pages = 0;
    for (auto _ : state) {
        if (pages++ % 40 == 0) {
            state.PauseTiming();
            fs::remove_all(album);
            fs::create_directories(album);
            state.ResumeTiming();
        }
        std::string error;
        if (!r57::album::addPage(album, page, error))
            state.SkipWithError(error.c_str());
    }
    state.SetLabel(state.range(0) == 0 ? "slide screenshot" : "textured screenshot");
}
BENCHMARK(AddPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
