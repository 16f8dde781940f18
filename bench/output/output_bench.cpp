// JPEG and PNG writing of a 2400 x 1800 board image, ours beside the plain
// library encodes with the same settings. Single-threaded, in memory; the
// PDF image stream also on two threads.
#include "board_image.h"

#include "output/band_deflate.h"
#include "output/jpeg_encoder.h"
#include "output/png_encoder.h"
#include "reference_jpeg.h"

#include <vector>

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace {

using r57::image::Raster;

const Raster &board() {
    static const Raster image = r57::bench::makeBoardImage(2400, 1800);
    return image;
}

// The same board after whitening: flat white paper, no noise.
const Raster &cleanBoard() {
    static const Raster image = r57::bench::makeBoardImage(2400, 1800, 1, false);
    return image;
}

struct MemorySink final : r57::output::ByteSink {
    std::vector<unsigned char> bytes;
    MemorySink() { bytes.reserve(16 << 20); }
    bool write(const void *data, std::size_t size) override {
        const auto *p = static_cast<const unsigned char *>(data);
        bytes.insert(bytes.end(), p, p + size);
        return true;
    }
};

// libjpeg-turbo's ordinary path: RGB scanlines in, its own colour
// conversion and 4:1:1 downsampling, quality 75, integer DCT, into memory.
std::size_t plainJpeg(const Raster &image, MemorySink &sink) {
    const auto bytes = r57::testing::referenceJpeg(image, {.quality = 75, .fourToOne = true});
    sink.write(bytes.data(), bytes.size());
    return bytes.size();
}

void pngToVector(png_structp png, png_bytep data, png_size_t size) {
    static_cast<MemorySink *>(png_get_io_ptr(png))->write(data, size);
}
void pngNoFlush(png_structp) {
}

// libpng with nothing set but the image header: adaptive filters, zlib level 6.
std::size_t plainPng(const Raster &image, MemorySink &sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &sink, pngToVector, pngNoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()),
                 static_cast<png_uint_32>(image.height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height(); ++y) {
        png_write_row(png, image.row(y));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return sink.bytes.size();
}

void JpegWrite_Ours(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        r57::output::encodeJpeg(board(), sink);
        size = sink.bytes.size();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void JpegWrite_LibjpegTurbo(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        size = plainJpeg(board(), sink);
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void PngWrite_Ours(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        r57::output::encodePng(board(), sink);
        size = sink.bytes.size();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void PngWrite_LibpngDefaults(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        size = plainPng(board(), sink);
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void PngWriteClean_Ours(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        r57::output::encodePng(cleanBoard(), sink);
        size = sink.bytes.size();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void PngWriteClean_LibpngDefaults(benchmark::State &state) {
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        size = plainPng(cleanBoard(), sink);
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// Other filter / level / strategy choices, for the record of why ours is
// what it is. Arguments: filter mask, zlib level, zlib strategy.
void PngWrite_Settings(benchmark::State &state) {
    const r57::output::PngSettings settings{static_cast<int>(state.range(0)),
                                            static_cast<int>(state.range(1)),
                                            static_cast<int>(state.range(2))};
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        r57::output::encodePng(state.range(3) != 0 ? cleanBoard() : board(), sink, settings);
        size = sink.bytes.size();
        benchmark::DoNotOptimize(sink.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

// The PDF image stream of a 3000 x 2000 board from its pixels (what a
// composed image takes): filtered and deflated in one band on this thread,
// or in two bands on two threads. Wall time and the process's CPU time.
void PdfImageStream(benchmark::State &state) {
    static const Raster image = r57::bench::makeBoardImage(3000, 2000);
    std::vector<unsigned char> out;
    for (auto _ : state) {
        if (!r57::output::deflateFilteredRows(image, static_cast<int>(state.range(0)), out)) {
            state.SkipWithError("deflate failed");
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes"] = static_cast<double>(out.size());
}

BENCHMARK(PdfImageStream)
    ->ArgName("bands")
    ->Arg(1)
    ->Arg(2)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(JpegWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(JpegWrite_LibjpegTurbo)->Unit(benchmark::kMillisecond);
BENCHMARK(PngWrite_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(PngWrite_LibpngDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(PngWriteClean_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(PngWriteClean_LibpngDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(PngWrite_Settings)
    ->ArgNames({"filter", "level", "strategy", "clean"})
    ->ArgsProduct({{PNG_FILTER_SUB, PNG_FILTER_UP, PNG_FILTER_AVG, PNG_FILTER_PAETH},
                   {1},
                   {Z_DEFAULT_STRATEGY, Z_RLE, Z_HUFFMAN_ONLY},
                   {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    board(); // made once, outside any timing
    cleanBoard();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
