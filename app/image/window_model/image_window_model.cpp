/*
 * Holds the window's images and board state: either the whitened board alone or a composition,
 * plus the kept screenshot. take replaces everything through release, then copies the scan's
 * metadata and moves in one of the two image sources. toggleAspect swaps the header and footer
 * strips for squeezed copies, keeping the originals so the next toggle restores them. merge hands
 * the composition to ComposeLayers.
 */
#include "image/window_model/image_window_model.h"

#include "image/composition/compose_layers.h"
#include "image/pixels/cut_rect.h"
#include "image/pixels/resize.h"

namespace r57::image {

bool ImageWindowModel::take(ComposedScan scan) {
    // Returning before release() means a scan without a board leaves the current images untouched.
    if (!scan.hasBoard())
        return false;
    release();
    m_loadedWidth = scan.loadedWidth;
    m_loadedHeight = scan.loadedHeight;
    m_headerHeight = scan.headerHeight;
    m_footerHeight = scan.footerHeight;
    m_stripMode = scan.stripMode;
    m_detected = scan.detected;
    m_foundMarks = scan.foundMarks;
    m_kernels = scan.settings.kernels;
    // Wide boards start unsqueezed with the aspect change available; others
    // are shown as they are, with no change available.
    m_wideBoard = scan.settings.wideBoard;
    m_aspectSqueezed = !m_wideBoard;
    m_aspectChangeAvailable = m_wideBoard;
    if (scan.composed()) {
        m_composition = std::move(scan.composition);
        m_composed = true;
        // Without a new screenshot, the empty one left by release() stays, so screenshot() still
        // has something to dereference.
        if (scan.screenshot)
            m_screenshot = std::move(scan.screenshot);
    } else {
        m_board = std::move(scan.board);
        m_hasBoard = true;
    }
    return true;
}

void ImageWindowModel::release() {
    m_board = {};
    m_hasBoard = false;
    m_composition = {};
    m_composed = false;
    // A fresh empty Raster rather than null, so m_screenshot stays dereferenceable.
    m_screenshot = std::make_shared<const Raster>();
    m_detected = {};
    m_foundMarks = kFoundAllMarks;
    m_headerKept.reset();
    m_footerKept.reset();
}

const Raster *ImageWindowModel::baseImage() const {
    // A composition takes priority over a bare board. nullptr when neither is loaded.
    if (m_composed)
        return m_composition.base.get();
    if (m_hasBoard)
        return &m_board.body;
    return nullptr;
}

Raster ImageWindowModel::rewarp(const Raster &screenshot, const std::array<Point, 4> &quad,
                                const SmoothingKernels &kernels, const WarpProgress &progress) {
    // Reads only its arguments, so it can run apart from the model's state.
    Raster warped = WarpToQuad(screenshot, quad, progress);
    return SmoothProjection(std::move(warped), screenshot.width(), screenshot.height(), kernels);
}

void ImageWindowModel::setProjection(Raster projection, Point position, const RelativeQuad &quad) {
    m_composition.projection = std::move(projection);
    m_composition.projectionPosition = position;
    m_composition.quad = quad;
}

Raster squeezeStrip(const Raster &strip) {
    if (strip.empty())
        return {};
    const int w = strip.width();
    // Example: w = 100 gives 75 central columns; left = 12, so columns 12 to 86 are stretched back
    // to 100. An empty strip returns empty.
    const int left = (w - 3 * w / 4) / 2;
    const Raster centre = cutRect(strip, {left, 0, left + 3 * w / 4, strip.height()});
    return resize(centre, w, strip.height());
}

bool ImageWindowModel::toggleAspect() {
    if (!m_aspectChangeAvailable)
        return false;
    // Squeezing keeps the originals first, so unsqueezing restores them exactly rather than
    // stretching back.
    if (!m_aspectSqueezed) {
        m_headerKept = m_composition.header;
        m_footerKept = m_composition.footer;
        m_composition.header = squeezeStrip(m_composition.header);
        m_composition.footer = squeezeStrip(m_composition.footer);
        m_aspectSqueezed = true;
    } else {
        // The kept strips are moved back and then reset, so a second unsqueeze cannot reuse them.
        if (m_headerKept)
            m_composition.header = std::move(*m_headerKept);
        if (m_footerKept)
            m_composition.footer = std::move(*m_footerKept);
        m_headerKept.reset();
        m_footerKept.reset();
        m_aspectSqueezed = false;
    }
    return true;
}

double ImageWindowModel::aspectRatio() const {
    // The result follows m_aspectSqueezed, so it changes after each successful toggleAspect.
    return displayAspectRatio(m_loadedWidth, m_loadedHeight, m_wideBoard, m_aspectSqueezed);
}

int ImageWindowModel::merge(Raster &out) const {
    // Without a composition, `out` is left as it was.
    if (!m_composed)
        return kComposeNothing;
    return ComposeLayers(m_composition, out);
}

} // namespace r57::image
