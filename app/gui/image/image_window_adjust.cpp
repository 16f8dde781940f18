// The image window: adjusting the projection by hand, its history and re-warps.
#include "image_window.h"

#include "album/album_folder.h"
#include "album/page_words.h"
#include "gui/image/full_screen_view.h"
#include "gui/image/image_window_detail.h"
#include "gui/image/layered_view.h"
#include "image/composition/compose_layers.h"
#include "image/window_model/projection_handles.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QThreadPool>
#include <QToolButton>

#include <algorithm>

namespace r57::image {

namespace {

// Maps Qt's mouse buttons onto the adjuster's own three kinds; every button other than left and
// right becomes Other.
MouseButton toButton(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        return MouseButton::Left;
    if (button == Qt::RightButton)
        return MouseButton::Right;
    return MouseButton::Other;
}

// Maps the adjuster's cursor shapes onto Qt's; Default, and any value the switch does not name,
// falls through to the arrow.
Qt::CursorShape toShape(Cursor cursor) {
    switch (cursor) {
    case Cursor::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case Cursor::SizeNS:
        return Qt::SizeVerCursor;
    case Cursor::SizeNESW:
        return Qt::SizeBDiagCursor;
    case Cursor::SizeWE:
        return Qt::SizeHorCursor;
    case Cursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

// Presses are handled only while the adjuster is active, that is, while there is a projection to
// adjust. The result goes through applyAdjustment like every other adjuster call, so the cursor,
// handles and actions are refreshed in one place.
void ImageWindow::boardViewMouseDown(int layer, Qt::MouseButton button, int x, int y) {
    if (!m_adjuster.active())
        return;
    applyAdjustment(m_adjuster.press(layer, toButton(button), x, y, mapping()));
}

void ImageWindow::boardViewMouseMove(int x, int y) {
    // A move counts only during a drag started by a press; plain hovering changes nothing here.
    if (!m_adjuster.active() || !m_adjuster.dragging())
        return;
    // The display reports points beyond the image as they are; the
    // adjustment takes 0 on an axis as the pointer having left the image.
    const QSize size = boardView->baseSize();
    // For example, with a base width of 800, x = 812 or x = -3 becomes 0, while x = 799 is kept.
    if (x < 0 || x >= size.width())
        x = 0;
    if (y < 0 || y >= size.height())
        y = 0;
    applyAdjustment(m_adjuster.move(x, y, mapping()));
}

void ImageWindow::boardViewMouseUp(Qt::MouseButton button, int x, int y) {
    if (!m_adjuster.active())
        return;
    applyAdjustment(m_adjuster.release(toButton(button), x, y, mapping()));
}

// Applies one adjuster result to the window. It always resets the cursor to the adjuster's current
// shape. When the result asks for a redisplay or brings a reshape, it redraws the handles and the
// view. A reshape starts a warp on a worker thread; a plain move or restore is written to the
// album page at once. The actions are re-enabled to match at the end.
void ImageWindow::applyAdjustment(const AdjustResult &result) {
    if (!m_adjuster.active())
        return;
    boardView->setCursor(toShape(m_adjuster.cursor()));
    if (result.redisplay || result.reshape) {
        showHandles();
        boardView->refresh();
        // The rubber band and magnifier exist only while a corner is being dragged. The band's
        // five points are drawn as one outline, and the magnifier shows its source rectangle at
        // the pointer with the outline of the corners.
        if (const auto &band = m_adjuster.rubberBand()) {
            std::array<QPoint, 5> points;
            for (std::size_t i = 0; i < points.size(); ++i)
                points[i] = toQPoint((*band)[i]);
            boardView->drawRubberBand(points);
            if (const auto source = m_adjuster.magnifierSource()) {
                const QRect rect(source->left, source->top, source->width(), source->height());
                QPolygon outline;
                if (const auto corners = m_adjuster.outline())
                    for (const Point &p : *corners)
                        outline << toQPoint(p);
                boardView->drawMagnifier(rect, boardView->mapFromGlobal(QCursor::pos()), outline);
            }
        }
    }
    if (result.reshape)
        startRewarp(*result.reshape);
    else if (result.outcome == AdjustOutcome::Moved || result.outcome == AdjustOutcome::Restored)
        storeAlbumLook(); // a reshape is stored once its warp is shown
    updateActions();
}

void ImageWindow::showingAlbumPage(std::filesystem::path album, int number) {
    // With no image loaded, no album page is recorded, so later adjustments are not stored
    // anywhere.
    if (!m_model.loaded())
        return;
    // A page opened again brings the words it kept; a capture's own recognition comes next.
    if (!m_text) {
        if (std::optional<text::ScreenshotText> kept = album::readPageWords(album, number))
            m_text = text::PendingText::finished(std::move(*kept));
    }
    m_albumPage = AlbumPage{std::move(album), number};
}

void ImageWindow::storeAlbumLook() {
    // A warp still running stores the place it ends at when it is shown.
    if (!m_albumPage || !m_model.composed() || !m_adjuster.active() || rewarpRunning())
        return;
    // The stored look is the composition's quad points with the adjuster's projection position; a
    // failed write leaves the page as it was and shows the error on the status line.
    const ProjectionLook look{m_model.composition().quad.p, m_adjuster.projectionPosition()};
    std::string error;
    if (!album::setPageLook(m_albumPage->album, m_albumPage->number, look, error)) {
        // The image stays as adjusted; only the album lacks the change.
        StatusLine->setText(tr("The album page could not be updated: %1").arg(text(error)));
        return;
    }
    if (m_host.albumPageStored)
        m_host.albumPageStored(m_albumPage->album, m_albumPage->number);
}

void ImageWindow::startRewarp(const Reshape &reshape) {
    // Each reshape gets a new generation number. For example, two quick reshapes start generations
    // 1 and 2; when warp 1 returns, its generation differs from m_rewarpGeneration and it is
    // dropped. rewarpRunning() stays true until warp 2 sets m_rewarpApplied to 2.
    const std::uint64_t generation = ++m_rewarpGeneration;
    ++m_rewarpsStarted;
    setProgress(0);
    // One override cursor is pushed per started warp. The queued result pops it whether or not it
    // is stale, so the cursor stack stays balanced.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The screenshot is taken as a shared pointer, and the kernels and reshape are copied. This
    // keeps the worker from reading window state that may change while it runs.
    const std::shared_ptr<const Raster> shot = m_model.sharedScreenshot();
    const SmoothingKernels kernels = m_model.kernels();
    // The warp runs beside the event loop so the window stays responsive;
    // its result comes back as a queued call, and only the latest counts.
    QThreadPool::globalInstance()->start(
        [this, generation, shot, kernels, reshape, alive = m_alive] {
            int step = 0;
            Raster warped = ImageWindowModel::rewarp(*shot, reshape.quad, kernels, [&] {
                // Each progress callback advances the bar by one tenth, capped at kProgressMax. A
                // warp reporting more than ten steps keeps the bar at 10, which also hides it.
                const int value = std::min(++step, kProgressMax);
                QMetaObject::invokeMethod(
                    this,
                    [this, alive, value] {
                        // Progress and result calls are queued to the GUI thread and do nothing
                        // once the shared alive flag is false.
                        if (*alive)
                            setProgress(value);
                    },
                    Qt::QueuedConnection);
            });
            QMetaObject::invokeMethod(
                this,
                [this, alive, generation, reshape, warped = std::move(warped)]() mutable {
                    if (!*alive)
                        return;
                    QApplication::restoreOverrideCursor();
                    ++m_rewarpsApplied;
                    if (generation != m_rewarpGeneration)
                        return;
                    m_rewarpApplied = generation;
                    // The warped image is placed as the projection layer both in the view and in
                    // the model, with its quad relative to the reshape's position. The look is
                    // then stored in the album page.
                    RelativeQuad quad;
                    quad.origin = reshape.position;
                    quad.p = reshape.quad;
                    boardView->setLayerImage(kProjectionLayer, warped);
                    m_model.setProjection(std::move(warped), m_adjuster.projectionPosition(), quad);
                    showHandles();
                    boardView->refresh();
                    setProgress(kProgressMax);
                    storeAlbumLook();
                },
                Qt::QueuedConnection);
        });
}

void ImageWindow::setProgress(int value) {
    statusProgress->setMinimum(0);
    // The value is clamped into 0..kProgressMax and the bar stays visible only below the maximum.
    // For example, setProgress(0) shows an empty bar, and setProgress(10) or setProgress(12) hides
    // it.
    statusProgress->setValue(std::clamp(value, statusProgress->minimum(), kProgressMax));
    statusProgress->setVisible(value < kProgressMax);
}

void ImageWindow::updateActions() {
    // Every output action needs a composed image; undo and redo also need history in the adjuster,
    // and resetting the area needs an active adjuster.
    const bool composed = m_model.composed();
    undoAction->setEnabled(composed && m_adjuster.canUndo());
    redoAction->setEnabled(composed && m_adjuster.canRedo());
    ResetArea->setEnabled(composed && m_adjuster.active());
    overwriteAction->setEnabled(composed);
    saveAction->setEnabled(composed);
    printAction->setEnabled(composed);
    copyAction->setEnabled(composed);
    sendMailAction->setEnabled(composed);
    openWithAction->setEnabled(composed);
    copyButton->setEnabled(composed);
    dragButton->setEnabled(composed);
}

void ImageWindow::undoAdjustment() {
    applyAdjustment(m_adjuster.undo());
}

void ImageWindow::redoAdjustment() {
    applyAdjustment(m_adjuster.redo());
}

void ImageWindow::resetToDetectedArea() {
    applyAdjustment(m_adjuster.resetToDetected());
}

QString ImageWindow::statusText() const {
    return StatusLine->text();
}

void ImageWindow::aspectButtonClick() {
    // Toggling does nothing unless the model offers an aspect change and an image is composed.
    // After the toggle, the strips are redrawn and the window is laid out again for the new aspect
    // ratio.
    if (!m_model.AspectChangeAvailable() || !m_model.composed())
        return;
    m_model.toggleAspect();
    showStrips();
    applyLayout(m_layout.changeAspect(m_model.AspectSqueezed(), m_model.aspectRatio(), screenSize(),
                                      windowState()));
    boardView->refresh();
}

void ImageWindow::fullScreenButtonClick() {
    if (!m_full)
        return;
    // Waits first so the merged image carries the latest warp; when the merge fails, no
    // full-screen view is shown.
    waitForRewarps();
    Raster merged;
    if (m_model.merge(merged) != kComposeOk)
        return;
    m_full->ShowFullScreen(merged, m_model.aspectRatio(), screen());
}

} // namespace r57::image
