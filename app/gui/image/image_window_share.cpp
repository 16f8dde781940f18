// The image window: the image handed to other programs (the clipboard, a
// drag, the mail program, the default viewer).
#include "image_window.h"

#include "gui/image/layered_view.h"
#include "gui/qt_raster/raster_qimage.h"
#include "gui/share/clipboard_offer.h"
#include "gui/share/desktop_handoff.h"
#include "gui/share/image_mime_data.h"
#include "output/auto_file_name.h"
#include "output/output_image.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>

#include <ctime>

namespace r57::image {

namespace {

// A source that hands on an image already made at the output size, so that
// what is written is exactly what the drag shows.
output::OutputSource preparedSource(const Raster &image) {
    // The merge lambda holds a reference to image, so the source must not outlive the raster it
    // was made from. dragMimeData uses it only within writeHandoffFile.
    output::OutputSource source;
    source.merge = [&image] { return std::optional<Raster>(image); };
    source.loadedWidth = image.width();
    source.loadedHeight = image.height();
    return source;
}

} // namespace

// Waits for pending re-warps so the output matches what is shown. Returns a null QImage when
// MakeOutputImage does not report Ok.
QImage ImageWindow::outputImage() {
    waitForRewarps();
    const output::OutputImage made = output::MakeOutputImage(outputSource());
    return made.status == output::OutputImageStatus::Ok ? toQImage(made.image) : QImage();
}

// Only a composed image is copied. The saved file is offered alongside the pixels only when the
// image has no unsaved changes and the file still exists. The error_code form of is_regular_file
// reports problems without throwing.
void ImageWindow::copyActionClick() {
    if (!m_model.composed())
        return;
    const QImage image = outputImage();
    if (image.isNull()) {
        StatusLine->setText(tr("Nothing was copied: the image could not be made."));
        return;
    }
    // The file too, while it holds what is shown.
    std::filesystem::path file;
    std::error_code error;
    if (!imageUnsaved() && std::filesystem::is_regular_file(SavedFileName(), error))
        file = SavedFileName();
    m_clipboard->offer(share::imageMimeData(image, file));
    StatusLine->setText(m_clipboard->message());
}

std::optional<std::filesystem::path>
ImageWindow::writeHandoffFile(const output::OutputSource &source, output::FileTypeCode type) {
    // Every failure path returns nullopt after a message has been shown, except a cancelled PDF
    // save, which stays silent.
    QString error;
    const std::filesystem::path folder = share::handoffFolder(&error);
    if (folder.empty()) {
        showMessage(error.toStdString());
        return std::nullopt;
    }
    // Without a host model callback, the automatic name is built from an empty model text. The
    // current time makes the name differ between hand-offs.
    const std::string model = m_host.modelText ? m_host.modelText() : std::string();
    const std::filesystem::path file =
        folder / output::MakeAutoFileName(model, folder, type, std::time(nullptr));
    // A failure has shown the save's own message; a cancelled PDF says nothing.
    if (m_save->saveCopy(source, file, type) != output::SaveOutcome::Saved)
        return std::nullopt;
    return file;
}

// A tool that cannot be located is reported in a dialog, and the caller stops.
bool ImageWindow::toolFound(const share::DesktopTool &tool) {
    if (!share::findTool(tool).isEmpty())
        return true;
    showMessage(share::missingToolText(tool).toStdString());
    return false;
}

// Re-warps are awaited before the file is written. A started hand-off is reported in the status
// line, and a failed one in a dialog.
void ImageWindow::handFile(const share::DesktopTool &tool, output::FileTypeCode type) {
    waitForRewarps();
    const std::optional<std::filesystem::path> file = writeHandoffFile(outputSource(), type);
    if (!file)
        return;
    const share::HandoffResult result = share::handFileTo(tool, *file);
    if (result.started)
        StatusLine->setText(result.message);
    else
        showMessage(result.message.toStdString());
}

// A set m_askMailType replaces the dialog entirely.
std::optional<output::FileTypeCode> ImageWindow::askMailType() {
    if (m_askMailType)
        return m_askMailType();
    const QStringList names{QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("PDF")};
    const output::FileTypeCode types[] = {output::FileTypeCode::Jpeg, output::FileTypeCode::Png,
                                          output::FileTypeCode::Pdf};
    bool ok = false;
    // The list is not editable, so on OK chosen is always one of names.
    const QString chosen = QInputDialog::getItem(this, tr("Send by e-mail"),
                                                 tr("Attach the image as:"), names, 0, false, &ok);
    // names and types are matched by position, so both must keep the same order. Example: choosing
    // "PNG" gives index 1, which maps to FileTypeCode::Png.
    const auto index = names.indexOf(chosen);
    if (!ok || index < 0)
        return std::nullopt;
    return types[index];
}

void ImageWindow::sendByMailActionClick() {
    if (!m_model.composed())
        return;
    const share::DesktopTool tool = share::mailTool();
    if (!toolFound(tool))
        return;
    if (const std::optional<output::FileTypeCode> type = askMailType())
        handFile(tool, *type);
}

void ImageWindow::openWithActionClick() {
    if (!m_model.composed())
        return;
    const share::DesktopTool tool = share::openTool();
    // The viewer is always given a PNG.
    if (toolFound(tool))
        handFile(tool, output::FileTypeCode::Png);
}

// The output image is made once and that same raster is written, so the dropped file matches the
// dragged pixels exactly. Returns null, with a status message or dialog already shown, when either
// step fails.
std::unique_ptr<QMimeData> ImageWindow::dragMimeData() {
    if (!m_model.composed())
        return nullptr;
    waitForRewarps();
    const output::OutputImage made = output::MakeOutputImage(outputSource());
    if (made.status != output::OutputImageStatus::Ok) {
        StatusLine->setText(tr("Nothing to drag: the image could not be made."));
        return nullptr;
    }
    const std::optional<std::filesystem::path> file =
        writeHandoffFile(preparedSource(made.image), output::FileTypeCode::Png);
    if (!file)
        return nullptr;
    return std::unique_ptr<QMimeData>(share::imageMimeData(toQImage(made.image), *file));
}

void ImageWindow::startDrag() {
    std::unique_ptr<QMimeData> offered = dragMimeData();
    if (!offered)
        return;
    const QImage image = qvariant_cast<QImage>(offered->imageData());
    // Ownership of the mime data passes to dragImage. The image is read back from the mime data so
    // the drag shows the same pixels.
    share::dragImage(this, offered.release(), image);
}

// A left drag from the drag button, or with Ctrl from the image (a plain
// drag there adjusts the projection), takes the image out of the window.
// True when the event belonged to such a drag.
bool ImageWindow::dragGesture(bool needsControl, QEvent *event) {
    // A press only records a start point. The drag begins once a move covers the platform's start
    // distance measured as a Manhattan length. Example: with a distance of 10, a move from (0,0)
    // to (6,5) gives 11 and starts it. Letting go of the left button first cancels the gesture.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const bool control = mouse->modifiers().testFlag(Qt::ControlModifier);
        if (mouse->button() != Qt::LeftButton || (needsControl && !control) || !m_model.composed())
            return false;
        m_dragStart = mouse->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragStart)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!mouse->buttons().testFlag(Qt::LeftButton)) {
            m_dragStart.reset();
            return false;
        }
        if ((mouse->position().toPoint() - *m_dragStart).manhattanLength() >=
            QApplication::startDragDistance()) {
            m_dragStart.reset();
            startDrag();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release counts as part of the gesture only when a press had been recorded.
        if (!m_dragStart)
            return false;
        m_dragStart.reset();
        return true;
    default:
        return false;
    }
}

} // namespace r57::image
