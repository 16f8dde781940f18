/*
 * Turns a ComposedScan into an OutputSource of callbacks and runs the shared save path on it. The
 * merge callback holds the scan by reference, so the scan must outlive the source. The words are
 * placed at once and a copy is returned on each call. SaveComposedScan gathers what the hooks
 * report into a SaveReport, and composedPng encodes the same prepared image into memory.
 */
#include "output/save_composed_scan.h"

#include "output/byte_sink.h"
#include "output/composition_words.h"
#include "output/png_encoder.h"

#include <system_error>

namespace r57::output {

OutputSource composedScanSource(image::ComposedScan &scan, bool freeLayers,
                                const text::ScreenshotText *text) {
    OutputSource source;
    if (text != nullptr) {
        // The words are placed on the composition now, at build time, not when the callback runs.
        source.words = [words = compositionWords(*text, scan.composition)] { return words; };
    }
    source.merge = [&scan, freeLayers] {
        std::optional<image::Raster> merged = MergeLayers(scan.composition);
        // The layers are reset only after MergeLayers has read them. A second call of merge would
        // then find them reset.
        if (freeLayers) {
            image::Composition &c = scan.composition;
            c.base.reset();
            c.handwriting.reset();
            c.projection = {};
            c.header = {};
            c.footer = {};
        }
        return merged;
    };
    source.loadedWidth = scan.loadedWidth;
    source.loadedHeight = scan.loadedHeight;
    if (scan.settings.wideBoard)
        source.modelVariant.push_back('W');
    // A wide board opens unsqueezed; any other keeps its own aspect ratio.
    source.aspectSqueezed = !scan.settings.wideBoard;
    return source;
}

SaveReport SaveComposedScan(image::ComposedScan &scan, const std::filesystem::path &path,
                            FileTypeCode type, bool freeLayers, const text::ScreenshotText *text) {
    const OutputSource source = composedScanSource(scan, freeLayers, text);
    SaveReport report;
    SaveHooks hooks;
    // report is captured by reference and lives until this function returns.
    hooks.pdfError = [&](const std::string &m) { report.pdfError = m; };
    hooks.fileError = [&](int error) { report.systemError = error; };
    hooks.prepared = [&](const image::Raster &result) {
        report.width = result.width();
        report.height = result.height();
    };
    report.outcome = SaveImageFile(source, path, type, std::string(), hooks);
    return report;
}

std::optional<std::string> composedPng(image::ComposedScan &scan, bool freeLayers) {
    OutputImage image = MakeOutputImage(composedScanSource(scan, freeLayers));
    MemorySink png;
    // An image that is not Ok, or an encode that fails, gives nothing, never partial bytes.
    if (image.status != OutputImageStatus::Ok || !encodePng(image.image, png))
        return std::nullopt;
    return std::move(png.bytes);
}

std::string saveFailureReason(const SaveReport &report) {
    if (report.systemError != 0)
        return std::generic_category().message(report.systemError);
    const std::string &pdf = report.pdfError;
    // Trims trailing newlines: "ERROR: ...\n" loses its "\n". An empty or all-newline message
    // gives npos, and npos + 1 wraps to 0, so the result is empty.
    return pdf.substr(0, pdf.find_last_not_of('\n') + 1);
}

} // namespace r57::output
