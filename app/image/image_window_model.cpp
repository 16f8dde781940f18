/*
 * Manages one board image through its life: load reads a board, detect finds marks in its body,
 * and compose hands board and screenshot to ComposeProjection and keeps the layered Composition it
 * returns. After compose the board itself is gone, and baseImage, toggleAspect and merge work on
 * the composition instead. Loaded size and strip data are copied at load so they outlive the
 * board. The usual order is load, optionally whiten and detect, then compose; merge returns
 * kComposeNothing until a compose succeeds.
 */
#include "image/image_window_model.h"

#include "image/compose_layers.h"
#include "image/compose_projection.h"
#include "image/cut_rect.h"
#include "image/detect.h"
#include "image/resize.h"
#include "image/whiten_board_image.h"

namespace r57::image {

// The board is read into a local first; the old state is released only after a successful read, so
// a failed load leaves the current board or composition untouched.
int ImageWindowModel::load(const std::filesystem::path &file, const BoardLoadOptions &options,
                           std::string *message) {
    BoardImage board;
    const int result = LoadBoardImage(file, options, board, message);
    if (result != kLoadOk)
        return result;
    release();
    m_board = std::move(board);
    m_hasBoard = true;
    // Copied out because compose empties m_board, and aspectRatio still needs the loaded size
    // afterwards.
    m_loadedWidth = m_board.loadedWidth;
    m_loadedHeight = m_board.loadedHeight;
    m_headerHeight = m_board.headerHeight;
    m_footerHeight = m_board.footerHeight;
    m_stripMode = m_board.stripMode;
    return kLoadOk;
}

// Wide-board and aspect flags and the kernels are not reset here; they carry over to the next
// load.
void ImageWindowModel::release() {
    m_board = {};
    m_hasBoard = false;
    m_composition = {};
    m_composed = false;
    // After a release the screenshot points at an empty raster rather than being null.
    m_screenshot = std::make_shared<const Raster>();
    m_detected = {};
    m_foundMarks = kFoundAllMarks;
    m_headerKept.reset();
    m_footerKept.reset();
}

void ImageWindowModel::whiten() {
    if (m_hasBoard)
        WhitenBoardImage(m_board.body);
}

const Raster *ImageWindowModel::baseImage() const {
    if (m_composed)
        return m_composition.base.get();
    if (m_hasBoard)
        return &m_board.body;
    return nullptr;
}

int ImageWindowModel::detect(int markColourIndex, bool wideBoard) {
    // Earlier results are cleared before the board check, so a call without a board leaves no
    // detection and returns -1.
    m_detected = {};
    m_foundMarks = 0;
    if (!m_hasBoard)
        return -1;
    return Detect(m_board.body, markColourIndex, wideBoard, m_detected, &m_foundMarks);
}

bool ImageWindowModel::compose(Raster screenshot, Size display, const SmoothingKernels &kernels,
                               const WarpProgress &progress) {
    if (!m_hasBoard || screenshot.empty())
        return false;
    auto shot = std::make_shared<const Raster>(std::move(screenshot));
    ComposeRequest request;
    request.screenshot = shot;
    request.detected = m_detected;
    request.display = display;
    request.kernels = kernels;
    request.progress = progress;
    Composition composition;
    // On success the board is consumed and the composition takes over; baseImage then returns the
    // composition's base.
    if (!ComposeProjection(std::move(m_board), std::move(request), composition))
        return false;
    m_board = {};
    m_hasBoard = false;
    m_composition = std::move(composition);
    m_composed = true;
    m_screenshot = std::move(shot);
    m_kernels = kernels;
    m_headerKept.reset();
    m_footerKept.reset();
    // A wide board starts unsqueezed; its strips are as loaded.
    m_aspectSqueezed = !m_aspectChangeAvailable;
    return true;
}

// Touches no model state: warps the screenshot onto quad, then smooths the result using the
// screenshot's own width and height.
Raster ImageWindowModel::rewarp(const Raster &screenshot, const std::array<Point, 4> &quad,
                                const SmoothingKernels &kernels, const WarpProgress &progress) {
    Raster warped = WarpToQuad(screenshot, quad, progress);
    return SmoothProjection(std::move(warped), screenshot.width(), screenshot.height(), kernels);
}

void ImageWindowModel::setProjection(Raster projection, Point position, const RelativeQuad &quad) {
    m_composition.projection = std::move(projection);
    m_composition.projectionPosition = position;
    m_composition.quad = quad;
}

void ImageWindowModel::setWideBoard(bool wide) {
    m_wideBoard = wide;
    m_aspectSqueezed = !wide;
    m_aspectChangeAvailable = wide;
}

// Keeps the central three quarters of the width and stretches it back to full width. Example:
// width 100 gives 3 * 100 / 4 = 75 and left (100 - 75) / 2 = 12, so columns 12..86 fill all 100.
Raster squeezeStrip(const Raster &strip) {
    if (strip.empty())
        return {};
    const int w = strip.width();
    const int left = (w - 3 * w / 4) / 2;
    const Raster centre = cutRect(strip, {left, 0, left + 3 * w / 4, strip.height()});
    return resize(centre, w, strip.height());
}

bool ImageWindowModel::toggleAspect() {
    if (!m_aspectChangeAvailable)
        return false;
    // Squeezing keeps the unsqueezed strips, so unsqueezing restores their exact pixels instead of
    // stretching the squeezed ones back.
    if (!m_aspectSqueezed) {
        m_headerKept = m_composition.header;
        m_footerKept = m_composition.footer;
        m_composition.header = squeezeStrip(m_composition.header);
        m_composition.footer = squeezeStrip(m_composition.footer);
        m_aspectSqueezed = true;
    } else {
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
    return displayAspectRatio(m_loadedWidth, m_loadedHeight, m_wideBoard, m_aspectSqueezed);
}

int ImageWindowModel::merge(Raster &out) const {
    if (!m_composed)
        return kComposeNothing;
    return ComposeLayers(m_composition, out);
}

} // namespace r57::image
