// What a user waits for after a reshape in the image window: the warp and
// smoothing of the screenshot onto the new area (on a worker thread), then
// one repaint of the display with the new projection layer. The drag of the
// projection itself costs only the repaint. See README.md for the figures.
#include "gui/image/layered_view.h"
#include "image/pixels/resize.h"
#include "image/window_model/image_window_model.h"
#include "image/window_model/projection_handles.h"
#include "platform/system/large_image_heap.h"

#include "bench_scene.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <vector>

namespace r57::image::bench {
namespace {

double kMin(const std::vector<double> &v) {
    return *std::min_element(v.begin(), v.end());
}

// The image benchmark's quad: slightly keystoned, about 2000 x 1400.
const std::array<Point, 4> kQuad = {Point{30, 0}, Point{1980, 12}, Point{2000, 1400},
                                    Point{0, 1385}};

const Raster &screenshot() {
    static const Raster shot = screenshotScene();
    return shot;
}

void BM_ReshapeWarpAndSmooth(benchmark::State &state) {
    for (auto _ : state) {
        Raster out = ImageWindowModel::rewarp(screenshot(), kQuad, {});
        benchmark::DoNotOptimize(out.data());
    }
}
void BM_ReshapeWarpOnly(benchmark::State &state) {
    for (auto _ : state) {
        Raster out = WarpToQuad(screenshot(), kQuad);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ReshapeWarpOnly)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);
BENCHMARK(BM_ReshapeWarpAndSmooth)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

// The image window's display at its fitted size on a 1920 x 1080 screen.
struct Display {
    Display() {
        const Raster board = boardScene();
        view.resize(1122, 841);
        view.setBaseImage(board);
        view.setLayerImage(kProjectionLayer, projection);
        view.setLayerTransparency(kProjectionLayer, false, {});
        view.setLayerPosition(kProjectionLayer, {230, 190});
        view.setLayerImage(kHandwritingLayer, board);
        view.setLayerTransparency(kHandwritingLayer, true, {255, 255, 255});
        const Raster handle(kHandleSize, kHandleSize, {255, 255, 128});
        for (int layer = kHandleTopLeft; layer <= kHandleLeft; ++layer) {
            view.setLayerImage(layer, handle);
            view.setLayerPosition(layer, {230 + 200 * (layer - 2), 190});
        }
        QImage first(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&first); // the scaled layers are made once, as at the first paint
    }
    Raster projection = ImageWindowModel::rewarp(screenshot(), kQuad, {});
    LayeredView view;
};

// One paint of the whole display into an image of its size: what the
// window's repaint costs on the GUI thread.
void paint(LayeredView &view, QImage &target) {
    view.render(&target);
}

void BM_ReshapeRepaint(benchmark::State &state) {
    Display display;
    QImage target(display.view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        display.view.setLayerImage(kProjectionLayer, display.projection);
        paint(display.view, target);
    }
}
BENCHMARK(BM_ReshapeRepaint)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

void BM_DragRepaint(benchmark::State &state) {
    Display display;
    QImage target(display.view.size(), QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        display.view.setLayerPosition(kProjectionLayer, {230 + (step++ % 40), 190});
        paint(display.view, target);
    }
}
BENCHMARK(BM_DragRepaint)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", kMin);

} // namespace
} // namespace r57::image::bench

int main(int argc, char **argv) {
    // As the program does at start.
    r57::platform::keepLargeImageBuffersInHeap();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
