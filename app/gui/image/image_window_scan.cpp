// The image window: a capture handed over, composed, and shown.
#include "image_window.h"

#include "capture/settings_rules.h"
#include "gui/image/full_screen_view.h"
#include "gui/image/image_window_detail.h"
#include "gui/image/layered_view.h"
#include "image/window_model/projection_handles.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

#include <algorithm>

namespace r57::image {

namespace {

// The handle outline and fill are both unlike kWhite, so a handle layer keyed on white has no key
// pixels and is drawn as an opaque square.
constexpr Rgb kHandleColour{255, 255, 128};
constexpr Rgb kHandleOutline{0, 0, 0};
// Wide enough to stay a dark line when the display shrinks the board by half.
constexpr int kHandleOutlineWidth = 4;
// Key colour for the handwriting and handle layers: white pixels there are left out, so the layers
// beneath show through the handwriting's white background.
constexpr Rgb kWhite{255, 255, 255};

// A pale square in a dark frame: one of the two stands out on any slide.
Raster handlePicture() {
    // The raster starts as all outline colour and the loops repaint only the inner square, leaving
    // a border kHandleOutlineWidth pixels wide. If kHandleSize were 8 or less, the loops would not
    // run and the handle would be all outline.
    Raster handle(kHandleSize, kHandleSize, kHandleOutline);
    for (int y = kHandleOutlineWidth; y < kHandleSize - kHandleOutlineWidth; ++y)
        for (int x = kHandleOutlineWidth; x < kHandleSize - kHandleOutlineWidth; ++x)
            handle.setPixel(x, y, kHandleColour);
    return handle;
}

} // namespace

// The stored screenshot is used and then emptied by the next openBoardFile.
void ImageWindow::setScreenshot(Raster screenshot) {
    m_screenshot = std::move(screenshot);
}

// When Qt reports no primary screen, 1024×768 is used so composing still has a screen size to work
// with.
Size ImageWindow::screenSize() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {1024, 768};
    return {screen->geometry().width(), screen->geometry().height()};
}

// Built fresh from inputs() and m_settings on every call. wideBoard is true only for an upper-case
// 'W'.
ComposeSettings ImageWindow::composeSettings() const {
    const ImageWindowInputs in = inputs();
    ComposeSettings settings;
    settings.markColour = in.MarkColourIndex;
    settings.wideBoard = in.ModelVariant == 'W';
    settings.kernels = capture::settingsKernels(m_settings);
    settings.screen = screenSize();
    return settings;
}

// Any pending screenshot is handed to ComposeScan and is then gone from the window, so each
// capture is composed at most once. The scan is then passed to showScan, whose code is returned.
int ImageWindow::openBoardFile(const std::filesystem::path &file) {
    const ImageWindowInputs in = inputs();
    BoardLoadOptions strips;
    strips.stripMode = m_stripMode;
    strips.headerHeight = in.BoardValue1;
    strips.footerHeight = in.BoardValue3;
    std::shared_ptr<const Raster> screenshot;
    if (!m_screenshot.empty())
        screenshot = std::make_shared<const Raster>(std::move(m_screenshot));
    // Emptied explicitly so the next open does not depend on what a moved-from Raster holds.
    m_screenshot = {};
    setProgress(0);
    int progress = 0;
    // Each progress callback raises the bar by one, capped at kProgressMax. A composition that
    // reports more steps than that leaves the bar full instead of overflowing it.
    ComposedScan scan =
        ComposeScan(file, strips, std::move(screenshot), composeSettings(), Screenshot::Keep,
                    [&] { setProgress(std::min(++progress, kProgressMax)); });
    return showScan(std::move(scan));
}

int ImageWindow::showScan(ComposedScan scan) {
    // Read before the scan is moved into the model, because the scan cannot be used after that.
    const int code = scan.code;
    const bool withoutScreenshot = scan.withoutScreenshot;
    // When the model refuses the scan, the window keeps its current image. The bar is filled and
    // ComposeScan's code is returned.
    if (!m_model.take(std::move(scan))) {
        setProgress(kProgressMax);
        return code;
    }
    // Kept from the accepted scan, so the next openBoardFile loads strips the same way.
    m_stripMode = m_model.stripMode();
    m_albumPage.reset(); // a capture that is a page says so right after
    m_text.reset();      // and one whose text is recognised too
    if (m_full && m_full->isVisible())
        m_full->close();
    boardView->clearAll();
    m_adjuster.clear();
    m_rewarpGeneration = m_rewarpApplied; // a late re-warp of the old image is dropped
    StatusLine->clear();

    if (isMinimized())
        showNormal();
    PrepareImageWindow();
    PlaceImageWindow();
    // Lets Qt handle the show and placement requests above before the view is filled.
    QCoreApplication::processEvents();
    // Only a composed scan gets the adjuster and handles. A bare board just refreshes the actions.
    if (m_model.composed()) {
        showComposedImage();
    } else {
        if (withoutScreenshot)
            // Nothing to lay under the handwriting: the board stays shown alone.
            StatusLine->setText(tr("No projector screenshot: the board is shown alone."));
        updateActions();
    }
    setProgress(kProgressMax);
    raise();
    activateWindow();
    return code;
}

// The adjuster must be laid out before showComposition, because showHandles reads its handle and
// projection positions.
void ImageWindow::showComposedImage() {
    const Raster &shot = m_model.screenshot();
    m_saveState.startNewImage();
    m_adjuster.layOut(adjusterSetup(m_model.composition(), {shot.width(), shot.height()}));
    showComposition();
    StatusLine->setText(text(missingMarksSentence(m_model.foundMarks())));
    updateActions();
}

// Rebuilds every layer from the model's composition. The projection is opaque, while the
// handwriting and handles are keyed on white. The handle pictures are set here once and only moved
// afterwards. refresh also drops any rubber band or magnifier left over.
void ImageWindow::showComposition() {
    const Composition &c = m_model.composition();
    boardView->clearAll();
    boardView->setBaseImage(*c.base);
    boardView->setLayerImage(kProjectionLayer, c.projection);
    boardView->setLayerPosition(kProjectionLayer, toQPoint(c.projectionPosition));
    boardView->setLayerTransparency(kProjectionLayer, false, {});
    boardView->setLayerImage(kHandwritingLayer, *c.handwriting);
    boardView->setLayerPosition(kHandwritingLayer, toQPoint(c.handwritingPosition));
    boardView->setLayerTransparency(kHandwritingLayer, true, kWhite);
    const Raster handle = handlePicture();
    // Assumes the handle layer indices run contiguously from kHandleTopLeft to kHandleLeft.
    for (int layer = kHandleTopLeft; layer <= kHandleLeft; ++layer) {
        boardView->setLayerImage(layer, handle);
        boardView->setLayerTransparency(layer, true, kWhite);
    }
    showStrips();
    showHandles();
    boardView->refresh();
}

void ImageWindow::showStrips() {
    const Composition &c = m_model.composition();
    // Without strip mode, strips from an earlier scan are cleared so they do not linger.
    if (!m_model.stripMode()) {
        boardView->clearLayerImage(kHeaderLayer);
        boardView->clearLayerImage(kFooterLayer);
        return;
    }
    boardView->setLayerImage(kHeaderLayer, c.header);
    boardView->setLayerPosition(kHeaderLayer, {0, 0});
    boardView->setLayerTransparency(kHeaderLayer, false, {});
    boardView->setLayerImage(kFooterLayer, c.footer);
    boardView->setLayerPosition(kFooterLayer, toQPoint(c.footerPosition));
    boardView->setLayerTransparency(kFooterLayer, false, {});
}

// Handles are moved even while hidden, so showing them later needs no repositioning. While the
// adjuster is active, the projection position is written to both the view and the model, keeping
// them in step.
void ImageWindow::showHandles() {
    const bool shown = m_adjuster.active() && m_adjuster.handlesShown();
    const HandleSet &handles = m_adjuster.handles();
    for (int layer = kHandleTopLeft; layer <= kHandleLeft; ++layer) {
        boardView->setLayerPosition(layer, toQPoint(handles.at(layer)));
        boardView->setLayerShown(layer, shown);
    }
    if (m_adjuster.active()) {
        boardView->setLayerPosition(kProjectionLayer, toQPoint(m_adjuster.projectionPosition()));
        m_model.moveProjection(m_adjuster.projectionPosition());
    }
}

// A snapshot of the view's current scale, origin and A-rectangle. It goes stale once the view
// resizes or gets a new base.
DisplayMapping ImageWindow::mapping() const {
    DisplayMapping m;
    m.scaleWidth = boardView->ScaleWidth();
    m.scaleHeight = boardView->ScaleHeight();
    m.originX = boardView->OriginX();
    m.originY = boardView->OriginY();
    m.aLeft = boardView->ALeft();
    m.aTop = boardView->ATop();
    m.aRight = boardView->ARight();
    m.aBottom = boardView->ABottom();
    return m;
}

// On failure the pending screenshot is left unchanged.
bool ImageWindow::CaptureProjectorDisplay() {
    Raster screenshot;
    if (!grabProjector(screenshot))
        return false;
    m_screenshot = std::move(screenshot);
    return true;
}

// Returns false when the host supplies no capture callback. The && keeps an empty callback from
// being called.
bool ImageWindow::grabProjector(Raster &screenshot) {
    return m_host.captureProjector && m_host.captureProjector(screenshot);
}

void ImageWindow::resetProgressForCapture() {
    statusProgress->setMinimum(-1);
    statusProgress->setValue(-1);
    statusProgress->hide();
}

void ImageWindow::ReleaseAllImages() {
    // As in showScan: making the generation equal to the applied count drops any re-warp still
    // pending for the released image.
    m_rewarpGeneration = m_rewarpApplied;
    m_albumPage.reset();
    m_model.release();
    m_adjuster.clear();
    boardView->clearAll();
    m_screenshot = {};
    updateActions();
}

} // namespace r57::image
