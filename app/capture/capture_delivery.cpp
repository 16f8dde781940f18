/*
 * Composes a received board scan with the projector screenshot and runs the request's tasks in a
 * fixed order: keep the raw scan, save to a name, save automatically, copy to the clipboard, add
 * an album page, then show. Text recognition of the screenshot starts before composition on its
 * own thread. CaptureText hands the recognised words to PDF writes, and keepPageWords attaches
 * them to the album page when recognition ends. A failure to keep the scan or to save to a name
 * ends delivery early, while automatic-save, copy and album failures are only recorded in the
 * outcome and reported.
 */
#include "capture/capture_delivery.h"

#include "album/album_folder.h"
#include "album/page_words.h"
#include "capture/board_messages.h"
#include "output/auto_save.h"
#include "output/save_composed_scan.h"

#include <chrono>
#include <memory>
#include <system_error>

namespace r57::capture {

namespace fs = std::filesystem;

image::BoardLoadOptions boardStrips(const WorkingValues &values, bool usb) {
    // With values 1=40, 2=0 and 3=30, a LAN board gets no strip view because value 2 is zero,
    // while USB turns it on. The heights are always values 1 and 3.
    const int second = usb ? values.BoardValue3 : values.BoardValue2;
    return {values.BoardValue1 != 0 && second != 0, values.BoardValue1, values.BoardValue3};
}

namespace {

// Tells of a task that ran without a window: on the desktop where it can,
// and a failure also as a message.
void tell(WorkflowPorts &ports, ports::NotificationKind kind, const std::string &summary,
          const std::string &detail) {
    // The desktop notifier is optional. A failure is also shown as a message even when notified,
    // so it is never lost; a success is only notified.
    if (ports.notifier != nullptr)
        ports.notifier->notify(kind, summary, detail);
    if (kind == ports::NotificationKind::Failed)
        ports.ui.showMessage(withReason(summary, detail));
}

// A failure costs the capture nothing: it is shown and joins the album all
// the same, and the user is told.
void saveAutomatically(WorkflowPorts &ports, const AutoSaveTask &task, image::ComposedScan &scan,
                       bool freeLayers, const text::ScreenshotText *words,
                       CaptureOutcome &outcome) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    output::AutoSaveResult saved = output::saveUnderGeneratedName(
        scan, task.folder, ports.values.ModelText, task.type, now, freeLayers, words);
    // An empty file path is the failure signal. The reason is recorded and the capture goes on.
    if (saved.file.empty()) {
        outcome.autoSaveError = saved.failure;
        tell(ports, ports::NotificationKind::Failed,
             "The capture could not be saved automatically.", saved.failure);
        return;
    }
    outcome.autoSaved = saved.file;
    tell(ports, ports::NotificationKind::Done, "Capture saved", saved.file.string());
}

// The image a save writes, as PNG, with the file saved last (if any) for
// those that take a file.
void copyToClipboard(WorkflowPorts &ports, image::ComposedScan &scan, bool freeLayers,
                     const fs::path &savedFile, CaptureOutcome &outcome) {
    // The lambda returns void, so each `return fail(...)` records the reason, reports it and ends
    // the copy.
    const auto fail = [&](std::string reason) {
        outcome.copyError = std::move(reason);
        tell(ports, ports::NotificationKind::Failed,
             "The capture could not be copied to the clipboard.", outcome.copyError);
    };
    if (ports.clipboard == nullptr)
        return fail("no clipboard here");
    const std::optional<std::string> png = output::composedPng(scan, freeLayers);
    if (!png)
        return fail("the image could not be made");
    std::error_code error;
    // The absolute path of the last saved file goes with the image. If `absolute` fails, it yields
    // an empty path and only the image is offered.
    const fs::path file = savedFile.empty() ? fs::path() : fs::absolute(savedFile, error);
    // A non-empty string from the clipboard is its reason for refusing.
    if (std::string why = ports.clipboard->offerImage(*png, file); !why.empty())
        return fail(std::move(why));
    outcome.copied = true;
    tell(ports, ports::NotificationKind::Done, "Capture copied to the clipboard", file.string());
}

// The recognition's words for a PDF: waited for where nothing is shown (a front end without a
// window may take its time), taken only when ready where a window waits to show the capture.
// A recognition that failed is told once.
class CaptureText {
public:
    CaptureText(WorkflowPorts &ports, std::shared_ptr<text::PendingText> pending, bool shown,
                CaptureOutcome &outcome)
        : m_ports(ports), m_pending(std::move(pending)), m_shown(shown), m_outcome(outcome) {}

    // Words go only to PDF writes. They are taken on the first call that finds the recognition
    // ready and reused afterwards. When nothing is shown, the call blocks until recognition ends;
    // when a window will show the capture, it never blocks.
    const text::ScreenshotText *forPdf(std::optional<output::FileTypeCode> type) {
        if (!m_pending || type != output::FileTypeCode::Pdf)
            return nullptr;
        if (!m_shown)
            m_pending->wait();
        if (!m_pending->ready())
            return nullptr;
        if (!m_words) {
            m_words = m_pending->text();
            const text::RecognitionResult result = m_pending->result();
            if (!m_words && !result.message.empty()) {
                m_outcome.recognitionError = result.message;
                tell(m_ports, ports::NotificationKind::Failed,
                     "The text could not be recognised; the PDF has no text.", result.message);
            }
        }
        // The pointer refers into m_words, so it stays valid as long as this object, which lives
        // through the whole of deliverCapture.
        return m_words ? &*m_words : nullptr;
    }

private:
    WorkflowPorts &m_ports;
    std::shared_ptr<text::PendingText> m_pending;
    bool m_shown;
    CaptureOutcome &m_outcome;
    std::optional<text::ScreenshotText> m_words;
};

// The album page gets its words.json once the recognition ends, now or later.
void keepPageWords(const std::shared_ptr<text::PendingText> &pending, const fs::path &album,
                   int number) {
    if (!pending)
        return;
    // The album path and page number are captured by value, because the callback may run after
    // deliverCapture has returned. A recognition that yields no text writes nothing.
    pending->whenDone([album, number](const text::PendingText &done) {
        if (const std::optional<text::ScreenshotText> words = done.text())
            album::writePageWords(album, number, *words);
    });
}

} // namespace

CaptureOutcome deliverCapture(WorkflowPorts &ports, const CaptureRequest &request,
                              const fs::path &boardFile, const image::BoardLoadOptions &strips,
                              image::Raster screenshot, bool usb) {
    const config::TextCatalogue &texts = ports.texts;
    const CaptureTasks &tasks = request.tasks;
    CaptureOutcome outcome;
    outcome.usb = usb;
    // The lambda shows the message, records the end and the reason, and returns a copy of the
    // outcome so that the caller can return it directly.
    const auto failed = [&](CaptureEnd end, const std::string &message, std::string reason) {
        ports.ui.showMessage(withReason(message, reason));
        outcome.end = end;
        outcome.reason = std::move(reason);
        return outcome;
    };

    // The raw scan is copied before anything is composed, overwriting any existing file. A failed
    // copy ends delivery with SaveFailed and runs no other task.
    if (!tasks.keepScan.empty()) {
        std::error_code error;
        fs::copy_file(boardFile, tasks.keepScan, fs::copy_options::overwrite_existing, error);
        if (error) {
            return failed(CaptureEnd::SaveFailed, texts.MsgFileSaveErr,
                          tasks.keepScan.string() + ": " + error.message());
        }
        outcome.keptScan = true;
    }

    image::ComposeSettings settings = request.compose;
    // A board reporting variant 'W' forces wide composition whatever the request says.
    settings.wideBoard = settings.wideBoard || ports.values.ModelVariant == 'W';
    const bool show = tasks.show && ports.view != nullptr;
    // The album keeps the screenshot as taken, so it is held past the warp.
    auto shot = std::make_shared<const image::Raster>(std::move(screenshot));
    std::shared_ptr<text::PendingText> recognition;
    // An empty screenshot is not recognised, so every later task sees no words.
    if (tasks.recognition && !shot->empty())
        recognition = text::PendingText::start(shot, *tasks.recognition);
    CaptureText words(ports, recognition, show, outcome);
    std::shared_ptr<const image::Raster> albumShot;
    if (!tasks.album.empty())
        albumShot = shot;
    image::ComposedScan scan =
        image::ComposeScan(boardFile, strips, std::move(shot), settings,
                           show ? image::Screenshot::Keep : image::Screenshot::Release);
    outcome.code = scan.code;
    // Without the board's image, no save, copy or album task runs; the code is shown as the error.
    if (!scan.hasBoard()) {
        outcome.end = CaptureEnd::OpenFailed;
        ports.ui.showMessage(openImageFailedMessage(texts, scan.code));
        return outcome;
    }

    // The file type comes from the name's extension. An unknown extension fails before anything is
    // written.
    if (scan.composed() && !tasks.saveTo.empty()) {
        const auto type = output::fileTypeForName(tasks.saveTo.string());
        if (!type) {
            return failed(CaptureEnd::SaveFailed, texts.MsgFileSaveErr,
                          tasks.saveTo.string() + ": not a .jpg, .jpeg, .png or .pdf name");
        }
        outcome.saved = output::SaveComposedScan(
            scan, tasks.saveTo, *type, !show && !tasks.autoSave && !tasks.copy, words.forPdf(type));
        if (outcome.saved.outcome != output::SaveOutcome::Saved) {
            const std::string why = output::saveFailureReason(outcome.saved);
            return failed(CaptureEnd::SaveFailed, texts.MsgFileSaveErr,
                          tasks.saveTo.string() + (why.empty() ? "" : ": " + why));
        }
    }

    if (scan.composed() && tasks.autoSave)
        saveAutomatically(ports, *tasks.autoSave, scan, !show && !tasks.copy,
                          words.forPdf(tasks.autoSave->type), outcome);
    if (scan.composed() && tasks.copy)
        copyToClipboard(ports, scan, !show,
                        !tasks.saveTo.empty() && !tasks.saveToGoesAway ? tasks.saveTo
                                                                       : outcome.autoSaved,
                        outcome);

    if (!tasks.album.empty()) {
        album::NewPage page = album::newPageFor(scan, boardFile);
        page.screenshot = albumShot.get();
        page.strips = strips;
        // On failure, addPage fills albumError. On success, the page number lets the words be
        // written to the page once recognition ends.
        if (const auto number = album::addPage(tasks.album, page, outcome.albumError)) {
            outcome.albumPage = *number;
            keepPageWords(recognition, tasks.album, *number);
        } else
            ports.ui.showMessage(
                withReason("The capture could not be added to the album.", outcome.albumError));
        // The album's share of the screenshot is dropped as soon as the page is written.
        albumShot.reset();
    }

    // The code is read before the scan is moved into the view.
    const int code = scan.code;
    if (show) {
        ports.view->showScan(std::move(scan));
        if (outcome.albumPage != 0)
            ports.view->showingAlbumPage(tasks.album, outcome.albumPage);
        if (!outcome.autoSaved.empty())
            ports.view->showingSavedFile(outcome.autoSaved);
        if (recognition)
            ports.view->showingText(recognition);
    } else if (recognition && outcome.albumPage != 0) {
        // Nothing keeps the recognition going once this returns: its page waits for its words.
        recognition->wait();
    }
    // A scan with a board image but a non-zero code has still been shown and used by the tasks;
    // the capture then ends as OpenFailed, and the error appears after it.
    if (code != 0) {
        outcome.end = CaptureEnd::OpenFailed;
        ports.ui.showMessage(openImageFailedMessage(texts, code));
    }
    return outcome;
}

} // namespace r57::capture
