// The album window: what its actions do to the album on disk, and exports.
#include "album_window.h"

#include "album/album_library.h"
#include "album/page_composition.h"
#include "capture/export_page_text.h"
#include "gui/album/album_window_detail.h"
#include "gui/qt_raster/raster_qimage.h"
#include "gui/share/clipboard_offer.h"
#include "gui/share/image_mime_data.h"
#include "platform/system/folders.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <utility>

namespace r57::album {

namespace fs = std::filesystem;

namespace {

// A title as a file name: no folder separators, nothing hidden.
std::string fileNameFor(std::string title) {
    // Each slash, backslash or NUL becomes a dash, so a title cannot reach into another folder:
    // "Trip/Day 1" turns into "Trip-Day 1".
    for (char &c : title)
        if (c == '/' || c == '\\' || c == '\0')
            c = '-';
    // An empty title, or one that would make a hidden file, gets "album" in front: "" becomes
    // "album" and ".notes" becomes "album.notes".
    if (title.empty() || title.front() == '.')
        title.insert(0, "album");
    return title;
}

// The page as an export writes it: its kept composition when there is one
// (made and kept now when not), else composed afresh.
QImage pageOutputImage(const fs::path &album, const PageRecord &page, std::string &problem) {
    // When the kept composition exists but its file does not load, the code falls through and
    // composes the page afresh instead of giving up.
    if (composedPage(album, page, problem)) {
        const QImage kept(pathText(composedPageFile(album, page)));
        if (!kept.isNull())
            return kept.convertToFormat(QImage::Format_RGB888);
    }
    // A null image is returned only when both ways failed; `problem` then holds the reason, which
    // the caller shows.
    if (const std::optional<image::Raster> image = pageImage(album, page, problem))
        return image::toQImage(*image);
    return {};
}

} // namespace

// A host answer wins over the Qt dialog. Cancel gives no value, but an accepted empty text comes
// back as an empty string, so each caller must check for blanks itself.
std::optional<QString> AlbumWindow::askText(const QString &label, const QString &initial) {
    if (m_host.askText)
        return m_host.askText(label, initial);
    bool ok = false;
    const QString answer =
        QInputDialog::getText(this, tr("Album"), label, QLineEdit::Normal, initial, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

void AlbumWindow::openSelected() {
    const int number = selectedPage();
    const PageRecord *page = record(number);
    if (page == nullptr || !m_host.showPage)
        return;
    // The position shown to the user is the 1-based row in the list. It is not the page number,
    // which only identifies the page in the album.
    const int position = pageList->currentRow() + 1;
    std::string problem;
    // Composing runs on the GUI thread and blocks it, so the busy cursor is set around that call
    // only.
    QApplication::setOverrideCursor(Qt::BusyCursor);
    image::ComposedScan scan = composePage(m_album, *page, image::Screenshot::Keep, problem);
    QApplication::restoreOverrideCursor();
    // A scan without a board means composing failed, and `problem` says why.
    if (!scan.hasBoard()) {
        showError(tr("Page %1 could not be opened: %2").arg(position).arg(text(problem)));
        return;
    }
    // The status message is shown only when the host really showed the page, not when the image
    // window kept its own image.
    if (m_host.showPage(std::move(scan), m_album, number))
        statusBar()->showMessage(tr("Page %1 is shown in the image window.").arg(position));
}

void AlbumWindow::moveSelected(int step) {
    const int row = pageList->currentRow();
    const int target = row + step;
    // A row of -1 means nothing is selected. The target must stay inside the list: row 0 with step
    // -1 gives -1, and nothing happens.
    if (row < 0 || target < 0 || target >= pageList->count())
        return;
    dropOn(target, selectedPage());
}

void AlbumWindow::dropOn(int row, int number) {
    // Number 0 means no page is selected, and a drop on the page's own row changes nothing.
    if (number == 0 || row == pageList->currentRow())
        return;
    std::string error;
    if (!movePage(m_album, number, row, error))
        showError(tr("The page could not be moved: %1").arg(text(error)));
    // After the drag has ended: the view must not hold an item it dropped.
    QTimer::singleShot(0, this, [this, number] { reload(number); });
}

// The name used in the question and the status message is built before deleting, while the page's
// record can still be read.
void AlbumWindow::deleteSelected() {
    const int number = selectedPage();
    if (number == 0)
        return;
    const int row = pageList->currentRow();
    const PageRecord *page = record(number);
    const std::string time = page != nullptr ? captureClockTime(page->captured) : std::string();
    const QString name =
        time.empty() ? tr("page %1").arg(row + 1) : tr("page %1 (%2)").arg(row + 1).arg(text(time));
    if (!askYesNo(tr("Delete %1 from the album? This cannot be undone.").arg(name)))
        return;
    std::string error;
    if (!deletePage(m_album, number, error)) {
        showError(tr("The page could not be deleted: %1").arg(text(error)));
        // After a failed delete the list is read again, so it still matches what is on disk.
        reload();
        return;
    }
    // The host is told before the reload, so the image window lets go of the page first.
    if (m_host.pageDeleted)
        m_host.pageDeleted(m_album, number);
    reload();
    // The page that took its place, or the new last one.
    if (pageList->count() > 0)
        pageList->setCurrentRow(std::min(row, pageList->count() - 1));
    statusBar()->showMessage(tr("Deleted %1.").arg(name));
}

void AlbumWindow::copySelected() {
    const PageRecord *page = record(selectedPage());
    if (page == nullptr)
        return;
    const int position = pageList->currentRow() + 1;
    std::string problem;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const QImage image = pageOutputImage(m_album, *page, problem);
    QApplication::restoreOverrideCursor();
    if (image.isNull()) {
        showError(tr("Page %1 could not be copied: %2").arg(position).arg(text(problem)));
        return;
    }
    // When the clipboard refuses the offer, its own message is shown in place of the success text.
    statusBar()->showMessage(m_clipboard->offer(share::imageMimeData(image))
                                 ? tr("Page %1 copied to the clipboard.").arg(position)
                                 : m_clipboard->message());
}

void AlbumWindow::renameAlbum() {
    if (!m_contents)
        return;
    const auto title = askText(tr("Title of the album:"), text(m_contents->title));
    // Nothing happens on cancel, on a blank title, or when the trimmed title equals the current
    // one.
    if (!title || title->trimmed().isEmpty() || title->trimmed() == text(m_contents->title))
        return;
    std::string error;
    if (!setTitle(m_album, title->trimmed().toStdString(), error))
        showError(tr("The album could not be renamed: %1").arg(text(error)));
    // The list is read again even after a failed rename, so the shown title is the one on disk.
    reload();
}

bool AlbumWindow::newAlbum() {
    // The suggested title is today's date in ISO form (year-month-day). A trimmed empty answer is
    // still passed on to startAlbum.
    const auto title =
        askText(tr("Title of the new album:"), QDate::currentDate().toString(Qt::ISODate));
    if (!title)
        return false;
    std::string error;
    const auto album = startAlbum(m_albums, title->trimmed().toStdString(),
                                  std::chrono::system_clock::now(), error);
    if (!album) {
        showError(tr("No new album could be started: %1").arg(text(error)));
        return false;
    }
    showAlbum(*album);
    statusBar()->showMessage(tr("New album started: the next captures go into it."));
    return true;
}

void AlbumWindow::exportPdf() {
    // Only one export runs at a time, and only while an album is loaded.
    if (!m_contents || m_export)
        return;
    const fs::path suggested =
        platform::documentsFolder() / (fileNameFor(m_contents->title) + ".pdf");
    std::optional<fs::path> target;
    if (m_host.choosePdf) {
        target = m_host.choosePdf(suggested);
    } else {
        const QString chosen = QFileDialog::getSaveFileName(
            this, tr("Export the album as PDF"), pathText(suggested), tr("PDF files (*.pdf)"));
        if (!chosen.isEmpty())
            target = chosen.toStdString();
    }
    if (!target)
        return;
    fs::path file = *target;
    // ".pdf" is added only when the chosen name has no extension: "report" becomes "report.pdf",
    // while "report.txt" stays as it is.
    if (file.extension().empty())
        file += ".pdf";
    // The recognition settings are read once, here on the GUI thread, and captured by value for
    // the worker.
    const std::optional<text::RecognitionSettings> recognition =
        m_host.textRecognition ? m_host.textRecognition() : std::nullopt;
    startExport(
        [this, file, recognition](const AlbumContents &album, const ExportCallbacks &callbacks) {
            ExportCallbacks withText = callbacks;
            if (recognition) {
                // A page without kept words is recognised now: said in the progress, and
                // Cancel ends the wait as it ends the export.
                // The run outlives the worker (exportFinished joins it first).
                ExportRun *run = m_export.get();
                // `album` and `recognition` are captured by reference. Both stay alive for as long
                // as exportAlbumPdf runs, since they belong to the calling lambda and its
                // parameter.
                withText.pageText = [this, run, &album, &recognition](const PageRecord &page) {
                    const capture::ExportPageText found =
                        capture::exportPageText(album.folder, page, *recognition, [this, run] {
                            QMetaObject::invokeMethod(
                                this, [this] { exportRecognising(); }, Qt::QueuedConnection);
                            return !run->cancel;
                        });
                    // Each failing page overwrites the stored problem, so only the last reason
                    // reaches exportFinished's message.
                    if (!found.problem.empty()) {
                        QMetaObject::invokeMethod(
                            this,
                            [this, problem = text(found.problem)] {
                                m_exportTextProblem = problem;
                            },
                            Qt::QueuedConnection);
                    }
                    return found.words;
                };
            }
            return exportAlbumPdf(album, file, withText);
        },
        pathText(file));
}

void AlbumWindow::exportImages() {
    if (!m_contents || m_export)
        return;
    const fs::path suggested = platform::documentsFolder();
    std::optional<ImagesTarget> target;
    if (m_host.chooseImages) {
        target = m_host.chooseImages(suggested);
    } else {
        const QString folder = QFileDialog::getExistingDirectory(
            this, tr("Export the album as images into"), pathText(suggested));
        bool ok = false;
        const QStringList types{tr("JPEG"), tr("PNG")};
        // An empty folder skips the type question, so `ok` stays false and no target is set.
        const QString type = folder.isEmpty()
                                 ? QString()
                                 : QInputDialog::getItem(this, tr("Export the album as images"),
                                                         tr("Image type:"), types, 0, false, &ok);
        // The second entry picks PNG; any other answer picks JPEG.
        if (ok)
            target =
                ImagesTarget{folder.toStdString(), type == types[1] ? output::FileTypeCode::Png
                                                                    : output::FileTypeCode::Jpeg};
    }
    if (!target)
        return;
    startExport(
        [target = *target](const AlbumContents &album, const ExportCallbacks &callbacks) {
            return exportAlbumImages(album, target.folder, target.type, callbacks);
        },
        pathText(target->folder));
}

void AlbumWindow::startExport(
    const std::function<ExportResult(const AlbumContents &, const ExportCallbacks &)> &work,
    const QString &target) {
    // As it is on disk now, not as last listed.
    std::optional<AlbumContents> album = readAlbum(m_album);
    if (!album) {
        showError(tr("%1 is not there any more.").arg(pathText(m_album)));
        return;
    }
    const int total = static_cast<int>(album->pages.size());
    m_export = std::make_unique<ExportRun>();
    ExportRun *run = m_export.get();
    // With zero pages the range is kept at 0..1, because a 0..0 QProgressDialog shows a busy
    // indicator instead of a bar.
    m_progress = new QProgressDialog(tr("Page 1 of %1").arg(total), tr("Cancel"), 0,
                                     std::max(total, 1), this);
    m_progress->setWindowTitle(tr("Exporting the album"));
    m_progress->setWindowModality(Qt::WindowModal);
    // Auto-close and auto-reset are off, so reaching the maximum does not hide the dialog; only
    // exportFinished does.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    m_progress->setMinimumDuration(0);
    // Cancel only sets the atomic flag. The worker sees it at its next progress or recognition
    // callback.
    connect(m_progress, &QProgressDialog::canceled, this, [run] { run->cancel = true; });
    m_progress->show();
    updateActions();

    // The worker holds the raw `run` pointer. m_export owns the run until exportFinished has
    // joined this thread.
    run->worker = std::thread([this, run, work, target, album = std::move(*album)] {
        ExportCallbacks callbacks;
        // Each report posts a queued update and tells the export whether to go on.
        callbacks.progress = [this, run](int done, int count) {
            QMetaObject::invokeMethod(
                this, [this, done, count] { exportProgressed(done, count); }, Qt::QueuedConnection);
            return !run->cancel;
        };
        ExportResult result = work(album, callbacks);
        // The worker's last act is posting the result, so the join in exportFinished does not wait
        // long.
        QMetaObject::invokeMethod(
            this, [this, result = std::move(result), target] { exportFinished(result, target); },
            Qt::QueuedConnection);
    });
}

void AlbumWindow::exportRecognising() {
    if (m_progress == nullptr || m_progress->wasCanceled())
        return;
    // The page being recognised is the value plus one, capped at the maximum: value 2 of 5 shows
    // "page 3 of 5".
    m_progress->setLabelText(tr("Recognising the text of page %1 of %2…")
                                 .arg(std::min(m_progress->value() + 1, m_progress->maximum()))
                                 .arg(m_progress->maximum()));
}

void AlbumWindow::exportProgressed(int done, int total) {
    // A cancelled dialog stays hidden until the worker has stopped.
    if (m_progress == nullptr || m_progress->wasCanceled())
        return;
    m_progress->setMaximum(std::max(total, 1));
    // done + 1 is capped at total, so done 5 of 5 reads "Page 5 of 5" rather than 6.
    m_progress->setLabelText(tr("Page %1 of %2").arg(std::min(done + 1, total)).arg(total));
    // Last: a modal dialog's setValue() runs the events, the export's end
    // among them, which lets the dialog go.
    m_progress->setValue(done);
}

void AlbumWindow::exportFinished(const ExportResult &result, const QString &target) {
    // The worker must be joined before the run is freed, because the worker still refers to it.
    m_export->worker.join();
    m_export.reset();
    // Later: this may run inside the dialog's own setValue().
    m_progress->hide();
    m_progress->deleteLater();
    m_progress = nullptr;
    updateActions();
    // Taking the problem out also clears it for the next export.
    const QString textProblem = std::exchange(m_exportTextProblem, QString());
    switch (result.status) {
    case ExportStatus::Written: {
        QString message = tr("Exported %1 to %2.").arg(pagesText(result.pages), target);
        if (!textProblem.isEmpty())
            message += QLatin1Char(' ') + tr("Without text: %1").arg(textProblem);
        // The reasons for pages left out are joined with "; " after the main message.
        if (!result.skipped.empty()) {
            QStringList skipped;
            for (const std::string &why : result.skipped)
                skipped << text(why);
            message +=
                QLatin1Char(' ') + tr("Left out: %1").arg(skipped.join(QStringLiteral("; ")));
        }
        statusBar()->showMessage(message);
        break;
    }
    case ExportStatus::Cancelled:
        statusBar()->showMessage(tr("Export cancelled: nothing was written."));
        break;
    case ExportStatus::Failed:
        showError(tr("The album could not be exported: %1").arg(text(result.error)));
        break;
    }
}

} // namespace r57::album
