// Loading the simulated board's 2400 x 1800 scan (the PNG a board sends):
// ours (the libdeflate fast path), our libpng path, and libpng's simplified
// API (png_image_finish_read) on the same file. Single-threaded.
//   png_load_bench [benchmark flags]
//   png_load_bench --write-scan OUT.png    writes the scan file and exits
#include "image/codecs/codec_adapters.h"
#include "image/codecs/read_image_file.h"
#include "scan_image.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>

namespace {

using r57::image::Raster;

const std::string &scanFile() {
    static const std::string path = [] {
        r57::boardsim::ScanSpec spec; // 2400 x 1800, red marks, 1024 x 768 monitor
        spec.seed = 5;
        const auto png = r57::boardsim::generateScanPng(spec);
        const std::string file = "/tmp/r57_png_load_bench_scan.png";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char *>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        return file;
    }();
    return path;
}

void LoadPng_Ours(benchmark::State &state) {
    for (auto _ : state) {
        Raster image;
        if (r57::image::readImageFile(scanFile(), image).status != r57::image::ReadStatus::Ok)
            state.SkipWithError("not loaded");
        benchmark::DoNotOptimize(image.data());
    }
}

void LoadPng_OurLibpngPath(benchmark::State &state) {
    for (auto _ : state) {
        Raster image;
        std::FILE *file = std::fopen(scanFile().c_str(), "rb");
        if (file == nullptr ||
            r57::image::detail::readPngWithLibpng(file, image).status != r57::image::ReadStatus::Ok)
            state.SkipWithError("not loaded");
        if (file != nullptr)
            std::fclose(file);
        benchmark::DoNotOptimize(image.data());
    }
}

void LoadPng_LibpngSimplified(benchmark::State &state) {
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (png_image_begin_read_from_file(&image, scanFile().c_str()) == 0) {
            state.SkipWithError("not opened");
            break;
        }
        image.format = PNG_FORMAT_RGB;
        Raster out(static_cast<int>(image.width), static_cast<int>(image.height));
        if (png_image_finish_read(&image, nullptr, out.data(),
                                  static_cast<png_int_32>(out.stride()), nullptr) == 0)
            state.SkipWithError("not read");
        benchmark::DoNotOptimize(out.data());
    }
}

BENCHMARK(LoadPng_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPng_OurLibpngPath)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPng_LibpngSimplified)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-scan") == 0) {
        r57::boardsim::ScanSpec spec;
        spec.seed = 5;
        const auto png = r57::boardsim::generateScanPng(spec);
        std::ofstream out(argv[2], std::ios::binary);
        out.write(reinterpret_cast<const char *>(png.data()),
                  static_cast<std::streamsize>(png.size()));
        return out ? 0 : 1;
    }
    // As image_bench: freed buffers stay in the heap, so that every loader
    // is measured without this machine's page faults on fresh memory.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    scanFile(); // written once, outside any timing
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::remove(scanFile().c_str());
    return 0;
}
