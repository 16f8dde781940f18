// Text recognition of a 1920 x 1080 slide, and a 2400 x 1800 PDF page with and without the
// text layer of a slide's words. Run with QT_QPA_PLATFORM=offscreen; figures in README.md.
#include "gui/qt_raster/raster_qimage.h"
#include "output/pdf_writer.h"
#include "text/text_recognition.h"

#include "synthetic_raster.h"
#include "temp_folder.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

using namespace r57;

// A lesson slide: a title on a coloured band and eight lines of body text, about 45 words.
image::Raster slide() {
    // The text is drawn with a QFont, which needs the QGuiApplication that main creates before any
    // benchmark runs.
    QImage picture(1920, 1080, QImage::Format_RGB888);
    picture.fill(QColor(250, 250, 245));
    QPainter painter(&picture);
    painter.fillRect(0, 0, 1920, 200, QColor(200, 220, 250));
    painter.setPen(QColor(20, 20, 40));
    // The family is only a request: Qt substitutes another font when it is missing, and the
    // recognised word count may then differ.
    QFont font("DejaVu Sans");
    font.setPixelSize(80);
    painter.setFont(font);
    // drawText puts the baseline at y, so the 80-pixel title at baseline 140 sits inside the
    // 200-pixel band.
    painter.drawText(100, 140, "The Water Cycle");
    font.setPixelSize(44);
    painter.setFont(font);
    const char *lines[] = {
        "Water evaporates from oceans and lakes",   "Vapour rises and cools into clouds",
        "Clouds release rain, snow or hail",        "Rivers carry the water back to the sea",
        "Plants return water through their leaves", "Groundwater moves slowly through rock",
        "The sun drives the whole cycle",           "Homework: draw the cycle with arrows"};
    // The body baselines fall at 300, 395 and so on up to 300 + 7 × 95 = 965 for the eighth line,
    // which keeps its 44-pixel glyphs above the 1080 bottom edge.
    int y = 300;
    for (const char *line : lines) {
        painter.drawText(140, y, line);
        y += 95;
    }
    // The painter is ended before conversion so that every stroke is in the image and the image is
    // released.
    painter.end();
    return image::fromQImage(picture);
}

long peakKilobytes() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // On Linux ru_maxrss is in kilobytes. It is the peak over the whole process, so a later
    // benchmark's figure includes the peaks of earlier ones.
    return usage.ru_maxrss;
}

void recogniseSlide(benchmark::State &state) {
    // The slide is drawn once, outside the timed loop, so only recognition is measured.
    const image::Raster shot = slide();
    std::size_t words = 0;
    for (auto _ : state) {
        const text::RecognitionResult result = text::recogniseWords(shot, {});
        // Only the last iteration's count is reported; every iteration sees the same slide.
        words = result.words.size();
        benchmark::DoNotOptimize(words);
    }
    state.counters["words"] = static_cast<double>(words);
    state.counters["peak_MB"] = static_cast<double>(peakKilobytes()) / 1024.0;
}
// A fixed five iterations, instead of the count the library would choose.
BENCHMARK(recogniseSlide)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The slide's words, as recognised once, laid over a board-sized page.
const text::PlacedWords &pageWords() {
    // The static is filled on the first call, which writePdf makes before its timed loop, so the
    // recognition is never timed.
    static const text::PlacedWords words = [] {
        text::PlacedWords placed;
        for (const text::RecognisedWord &w : text::recogniseWords(slide(), {}).words) {
            // The offset (200, 300) puts the slide's words on the 2400 × 1800 page. For example, a
            // box at (100, 40) of size 300 × 60 gets corners (300, 340), (600, 340), (600, 400)
            // and (300, 400).
            const double x = 200 + w.box.x;
            const double y = 300 + w.box.y;
            const double r = x + w.box.width;
            const double b = y + w.box.height;
            // The corners run top-left, top-right, bottom-right, bottom-left, with y growing
            // downwards.
            placed.push_back({w.text, {{{x, y}, {r, y}, {r, b}, {x, b}}}});
        }
        return placed;
    }();
    return words;
}

void writePdf(benchmark::State &state) {
    // Argument 0 writes the bare page; argument 1 adds the text layer.
    const bool withText = state.range(0) != 0;
    const image::Raster page = testing::makePaper(2400, 1800);
    const text::PlacedWords &words = pageWords();
    testing::TempFolder folder;
    for (auto _ : state) {
        // Each iteration overwrites the same file, so the folder holds one page at a time.
        output::WritePdfFile(folder.path() / "page.pdf", page, {},
                             withText ? words : text::PlacedWords{});
    }
    state.counters["words"] = withText ? static_cast<double>(words.size()) : 0.0;
}
BENCHMARK(writePdf)
    ->Arg(0)
    ->Arg(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

} // namespace

int main(int argc, char **argv) {
    // It is made first so Qt can take its own options out of argc and argv before the benchmark
    // library parses the rest.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
