// The image core against OpenCV and memcpy on the same synthetic data,
// single-threaded. See README.md for the figures.
#include "image/composition/smooth_projection.h"
#include "image/detection/detect.h"
#include "image/geometry/warp_to_quad.h"
#include "image/pixels/resize.h"

#include "bench_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <malloc.h>
#include <vector>

#ifdef R57_BENCH_OPENCV
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#endif

namespace r57::image::bench {
namespace {

// Under a shared machine's load the fastest repetition is the steadiest figure.
double kMin(const std::vector<double> &v) {
    return *std::min_element(v.begin(), v.end());
}

const Raster &board() {
    static const Raster b = boardScene();
    return b;
}
const Raster &screenshot() {
    static const Raster s = screenshotScene();
    return s;
}

// A slightly keystoned quad of about 2000 x 1400, as detected on a board.
const std::array<Point, 4> kQuad = {Point{30, 0}, Point{1980, 12}, Point{2000, 1400},
                                    Point{0, 1385}};

void BM_Memcpy(benchmark::State &state) {
    const Raster &src = board();
    std::vector<std::uint8_t> dst(src.byteSize());
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.byteSize());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * src.byteSize()));
}
BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

void BM_Detect(benchmark::State &state) {
    const int colourClass = static_cast<int>(state.range(0));
    ProjectionCorners c;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Detect(board(), colourClass, false, c));
    }
    if (c.allZero())
        state.SkipWithError("no marks found");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * board().byteSize()));
}
BENCHMARK(BM_Detect)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

void BM_WarpToQuad(benchmark::State &state) {
    for (auto _ : state) {
        Raster out = WarpToQuad(screenshot(), kQuad);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_WarpToQuad)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

void BM_SmoothProjection(benchmark::State &state) {
    const Raster src = resize(screenshot(), 2000, 1400);
    for (auto _ : state) {
        state.PauseTiming(); // the caller hands its raster over; the copy is not the filter's
        Raster in = src;
        state.ResumeTiming();
        Raster out = SmoothProjection(std::move(in), 1920, 1080);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_SmoothProjection)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

#ifdef R57_BENCH_OPENCV
cv::Mat asMat(const Raster &r) {
    return cv::Mat(r.height(), r.width(), CV_8UC3, const_cast<std::uint8_t *>(r.data()),
                   r.stride());
}

// The nearest OpenCV pipeline to the detection: colour range, horizontal and
// vertical closing with 91-pixel lines, then connected components.
void BM_OpenCvDetectPipeline(benchmark::State &state) {
    cv::setNumThreads(1);
    const cv::Mat src = asMat(board());
    const cv::Mat h = cv::getStructuringElement(cv::MORPH_RECT, {91, 1});
    const cv::Mat v = cv::getStructuringElement(cv::MORPH_RECT, {1, 91});
    cv::Mat mask, closed, labels, stats, centroids;
    for (auto _ : state) {
        cv::inRange(src, cv::Scalar(191, 0, 0), cv::Scalar(255, 189, 189), mask);
        cv::morphologyEx(mask, closed, cv::MORPH_CLOSE, h);
        cv::morphologyEx(closed, closed, cv::MORPH_CLOSE, v);
        benchmark::DoNotOptimize(
            cv::connectedComponentsWithStats(closed, labels, stats, centroids));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * board().byteSize()));
}
BENCHMARK(BM_OpenCvDetectPipeline)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

void BM_OpenCvWarpPerspective(benchmark::State &state) {
    cv::setNumThreads(1);
    const cv::Mat src = asMat(screenshot());
    const cv::Point2f from[4] = {{0, 0}, {1920, 0}, {1920, 1080}, {0, 1080}};
    cv::Point2f to[4];
    for (int i = 0; i < 4; ++i)
        to[i] = {static_cast<float>(kQuad[static_cast<std::size_t>(i)].x),
                 static_cast<float>(kQuad[static_cast<std::size_t>(i)].y)};
    const cv::Mat m = cv::getPerspectiveTransform(from, to);
    cv::Mat out;
    for (auto _ : state) {
        cv::warpPerspective(src, out, m, {2000, 1400}, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                            cv::Scalar(255, 255, 255));
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvWarpPerspective)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

void BM_OpenCvFilter2D(benchmark::State &state) {
    cv::setNumThreads(1);
    const Raster r = resize(screenshot(), 2000, 1400);
    const cv::Mat src = asMat(r);
    const cv::Mat kernel = cv::Mat::ones(3, 3, CV_32F) / 9.0f;
    cv::Mat out;
    for (auto _ : state) {
        cv::filter2D(src, out, -1, kernel, {-1, -1}, 0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvFilter2D)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);
#endif

} // namespace
} // namespace r57::image::bench

// Steady state of a long-running program: freed image buffers stay in the
// heap instead of going back to the system, so a benchmark loop measures the
// operation rather than this virtual machine's page faults on fresh memory
// (OpenCV's loops reuse their output matrices the same way).
int main(int argc, char **argv) {
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
