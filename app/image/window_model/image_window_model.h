#pragma once
// The images and state of the image window, without a window: the loaded
// board, the kept projector screenshot, the composed layers, the aspect state
// of a wide board. Conventions in
// board_image.h. The window drives it on the GUI thread; `rewarp` is a pure
// function that may run on a worker thread.
#include "image/composition/compose_scan.h"
#include "image/composition/composition.h"
#include "image/composition/load_board_image.h"
#include "image/composition/smooth_projection.h"
#include "image/detection/found_marks.h"
#include "image/geometry/fit_display_size.h"
#include "image/geometry/warp_to_quad.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace r57::image {

class ImageWindowModel {
public:
    // Takes what ComposeScan made: the composition, or the whitened board
    // alone (kOpenDetectFailed). A scan that did not load changes nothing,
    // so the image shown before stays intact; false then.
    bool take(ComposedScan scan);
    // Frees every image.
    void release();

    // The base image to show: the whitened body, or the composition's base.
    const Raster *baseImage() const;
    bool loaded() const { return m_hasBoard || m_composed; }

    const ProjectionCorners &detectedCorners() const { return m_detected; }
    // Which marks the last detection found (FoundMark bits).
    unsigned foundMarks() const { return m_foundMarks; }

    bool composed() const { return m_composed; }
    const Composition &composition() const { return m_composition; }
    const Raster &screenshot() const { return *m_screenshot; }
    std::shared_ptr<const Raster> sharedScreenshot() const { return m_screenshot; }
    const SmoothingKernels &kernels() const { return m_kernels; }

    // The projection for a reshaped quadrilateral (relative points): the kept
    // screenshot warped and smoothed, as after a capture.
    static Raster rewarp(const Raster &screenshot, const std::array<Point, 4> &quad,
                         const SmoothingKernels &kernels, const WarpProgress &progress = {});
    // Takes a re-warped projection and where its layer now lies.
    void setProjection(Raster projection, Point position, const RelativeQuad &quad);
    void moveProjection(Point position) { m_composition.projectionPosition = position; }

    bool wideBoard() const { return m_wideBoard; }
    bool AspectSqueezed() const { return m_aspectSqueezed; }
    bool AspectChangeAvailable() const { return m_aspectChangeAvailable; }
    // Switches the header and footer strips between their own width and
    // their central three quarters stretched to it. False when unavailable.
    bool toggleAspect();
    // Height / width as the display shows the board.
    double aspectRatio() const;

    // Merges the layers (see ComposeLayers): kComposeOk, kComposeNothing or
    // kComposeFailed; `out` changes only on kComposeOk.
    int merge(Raster &out) const;

    double loadedWidth() const { return m_loadedWidth; }
    double loadedHeight() const { return m_loadedHeight; }
    int headerHeight() const { return m_headerHeight; }
    int footerHeight() const { return m_footerHeight; }
    bool stripMode() const { return m_stripMode; }

private:
    BoardImage m_board;
    bool m_hasBoard = false;
    Composition m_composition;
    bool m_composed = false;
    std::shared_ptr<const Raster> m_screenshot = std::make_shared<const Raster>();
    SmoothingKernels m_kernels;
    ProjectionCorners m_detected;
    unsigned m_foundMarks = kFoundAllMarks;
    std::optional<Raster> m_headerKept;
    std::optional<Raster> m_footerKept;
    bool m_wideBoard = false;
    bool m_aspectSqueezed = true;
    bool m_aspectChangeAvailable = false;
    double m_loadedWidth = 0;
    double m_loadedHeight = 0;
    int m_headerHeight = 0;
    int m_footerHeight = 0;
    bool m_stripMode = false;
};

// The central three quarters of a strip's width stretched back to its size.
Raster squeezeStrip(const Raster &strip);

} // namespace r57::image
