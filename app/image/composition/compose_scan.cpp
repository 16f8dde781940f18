/*
 * Turns a board file and a screenshot into a ComposedScan in stages. LoadScan loads and whitens,
 * DetectScan adds mark detection, and ComposeLoaded warps the screenshot under the handwriting.
 * ComposeScan runs all three stages, while ComposeScanAt skips detection and takes earlier corners
 * and a look instead. Each stage returns early with the scan's code set.
 */
#include "image/composition/compose_scan.h"

#include "image/composition/compose_projection.h"
#include "image/composition/whiten_board_image.h"
#include "image/detection/detect.h"

namespace r57::image {

namespace {

// A wide board opens unsqueezed; any other keeps its own aspect ratio.
Size fittedDisplay(const ComposedScan &scan) {
    // Reads settings.screen and the loaded size, so it must run after both are set.
    const bool wide = scan.settings.wideBoard;
    return FitDisplaySize(scan.settings.screen.width, scan.settings.screen.height,
                          displayAspectRatio(scan.loadedWidth, scan.loadedHeight, wide, !wide));
}

// Loads and whitens: DetectScan without the detection.
ComposedScan LoadScan(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                      const ComposeSettings &settings) {
    ComposedScan scan;
    scan.settings = settings;
    scan.code = LoadBoardImage(boardFile, strips, scan.board, &scan.message);
    // On a load failure only the code and the message are meaningful.
    if (scan.code != kLoadOk)
        return scan;
    const BoardImage &board = scan.board;
    scan.loadedWidth = board.loadedWidth;
    scan.loadedHeight = board.loadedHeight;
    scan.headerHeight = board.headerHeight;
    scan.footerHeight = board.footerHeight;
    scan.stripMode = board.stripMode;
    scan.display = fittedDisplay(scan);
    // Whitened before detection and composing, both of which read the body.
    WhitenBoardImage(scan.board.body);
    return scan;
}

ComposedScan ComposeLoaded(ComposedScan scan, std::shared_ptr<const Raster> screenshot,
                           Screenshot keep, const WarpProgress &progress,
                           const std::optional<ProjectionLook> &look) {
    // A missing or empty screenshot leaves the whitened board to be shown alone.
    if (!screenshot || screenshot->empty()) {
        scan.code = kOpenDetectFailed;
        scan.withoutScreenshot = true;
        return scan;
    }
    // With no screen size set, the screenshot's size is used instead and the display is fitted
    // again.
    if (scan.settings.screen.width <= 0 || scan.settings.screen.height <= 0) {
        scan.settings.screen = {screenshot->width(), screenshot->height()};
        scan.display = fittedDisplay(scan);
    }
    // The kept pointer shares the raster, so later warps need no reload.
    if (keep == Screenshot::Keep)
        scan.screenshot = screenshot;
    ComposeRequest request;
    request.screenshot = std::move(screenshot);
    request.detected = scan.detected;
    request.display = scan.display;
    request.kernels = scan.settings.kernels;
    request.progress = progress;
    request.look = look;
    // Its result is ignored: it fails only without a screenshot, which is ruled out above.
    ComposeProjection(std::move(scan.board), std::move(request), scan.composition);
    // The board's rasters were moved into the composition; the board is reset so that the scan
    // carries no moved-from board.
    scan.board = {};
    return scan;
}

} // namespace

ComposedScan DetectScan(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                        const ComposeSettings &settings) {
    ComposedScan scan = LoadScan(boardFile, strips, settings);
    if (scan.code != kLoadOk)
        return scan;
    // Any nonzero result from Detect marks the scan, but the loaded board is still returned so it
    // can be shown alone.
    if (Detect(scan.board.body, settings.markColour, settings.wideBoard, scan.detected,
               &scan.foundMarks) != 0)
        scan.code = kOpenDetectFailed;
    return scan;
}

ComposedScan ComposeScan(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                         std::shared_ptr<const Raster> screenshot, const ComposeSettings &settings,
                         Screenshot keep, const WarpProgress &progress) {
    ComposedScan scan = DetectScan(boardFile, strips, settings);
    if (scan.code != kLoadOk)
        return scan;
    // A failed load or detection returns here, before any composing.
    return ComposeLoaded(std::move(scan), std::move(screenshot), keep, progress, std::nullopt);
}

ComposedScan ComposeScanAt(const std::filesystem::path &boardFile, const BoardLoadOptions &strips,
                           std::shared_ptr<const Raster> screenshot,
                           const ComposeSettings &settings, const DetectedMarks &detected,
                           const ProjectionLook &look, Screenshot keep) {
    ComposedScan scan = LoadScan(boardFile, strips, settings);
    if (scan.code != kLoadOk)
        return scan;
    scan.detected = detected.corners;
    scan.foundMarks = detected.found;
    // No progress callback is passed; the look places the layer whatever the corners say.
    return ComposeLoaded(std::move(scan), std::move(screenshot), keep, {}, look);
}

} // namespace r57::image
