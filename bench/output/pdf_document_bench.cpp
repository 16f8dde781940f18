// Pages of a 2400 x 1800 board added to a many-page PDF in /tmp: the writer alone, the base of
// the album export's figures. One iteration is one page; a document is committed (untimed) and
// a new one begun every 40 pages, an album's size, so that the file stays bounded. Wall time and
// the process's CPU time (the image stream is deflated on two threads); peak_MB is the process's
// peak resident memory, the two boards included.
#include "board_image.h"

#include "output/band_deflate.h"
#include "output/pdf_document.h"
#include "temp_folder.h"

#include <memory>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using r57::image::Raster;
using r57::output::PdfDocumentInfo;
using r57::output::PdfDocumentWriter;

constexpr int kAlbumPages = 40;

const Raster &board(bool clean) {
    static const Raster noisy = r57::bench::makeBoardImage(2400, 1800);
    static const Raster whitened = r57::bench::makeBoardImage(2400, 1800, 1, false);
    return clean ? whitened : noisy;
}

double peakMegabytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs `addPage` once per iteration on documents of up to kAlbumPages pages.
template <typename AddPage> void pagesIntoAlbums(benchmark::State &state, AddPage addPage) {
    r57::testing::TempFolder folder("r57-bench", "/tmp");
    const auto target = folder.path() / "album.pdf";
    const PdfDocumentInfo info{"Album", "Benchmark", "R57 Software", "", {}};
    auto writer = std::make_unique<PdfDocumentWriter>(target, info);
    for (auto _ : state) {
        if (writer->pageCount() == kAlbumPages) {
            state.PauseTiming();
            if (!writer->commit()) {
                state.SkipWithError("commit failed");
                break;
            }
            writer = std::make_unique<PdfDocumentWriter>(target, info);
            state.ResumeTiming();
        }
        if (!addPage(*writer, std::to_string(writer->pageCount() + 1))) {
            state.SkipWithError("page not written");
            break;
        }
    }
    // The loop has stopped the timer.
    writer->commit();
    state.counters["peak_MB"] = peakMegabytes();
}

// From the pixels: Paeth filter and deflate in bands, then the page's objects to the file.
void PdfDocumentAddPage(benchmark::State &state) {
    const Raster &image = board(state.range(0) != 0);
    pagesIntoAlbums(state, [&](PdfDocumentWriter &writer, const std::string &bookmark) {
        return writer.addPage(image, bookmark);
    });
    std::vector<unsigned char> zlib;
    r57::output::deflateFilteredRows(image, r57::output::deflateBandsFor(image), zlib);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(zlib.size()));
}

// An image stream already made (a PNG's data passed through): only the writing.
void PdfDocumentAddDeflatedPage(benchmark::State &state) {
    const Raster &image = board(state.range(0) != 0);
    std::vector<unsigned char> zlib;
    r57::output::deflateFilteredRows(image, r57::output::deflateBandsFor(image), zlib);
    pagesIntoAlbums(state, [&](PdfDocumentWriter &writer, const std::string &bookmark) {
        return writer.addDeflatedPage(image.width(), image.height(), zlib, bookmark);
    });
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(zlib.size()));
}

BENCHMARK(PdfDocumentAddPage)
    ->ArgName("clean")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(PdfDocumentAddDeflatedPage)
    ->ArgName("clean")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    board(false); // made once, outside any timing
    board(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
