#include "shell/capture_report.h"

#include "album/album_folder.h"

namespace r57::shell {

namespace {

// The ends that may show no message of their own.
std::string silentEnd(capture::CaptureEnd end) {
    switch (end) {
    case capture::CaptureEnd::Cancelled:
        return "The capture was cancelled.";
    case capture::CaptureEnd::PasswordCancelled:
        return "The board's password was not given.";
    case capture::CaptureEnd::Declined:
        return "The shown image was kept; nothing was captured.";
    default:
        return "The capture did not finish.";
    }
}

} // namespace

CaptureReport reportCapture(const CaptureEnding &ending) {
    const capture::CaptureOutcome &outcome = ending.outcome;
    CaptureReport report;
    if (outcome.end == capture::CaptureEnd::Composed) {
        report.composed = true;
        // A file a script can open at once beats the page's folder of parts.
        if (!outcome.autoSaved.empty())
            report.text = outcome.autoSaved.string();
        else if (outcome.albumPage > 0 && !ending.album.empty())
            report.text = album::pageFolder(ending.album, outcome.albumPage).string();
        return report;
    }
    for (const std::string &message : ending.messages) {
        if (!report.text.empty())
            report.text += '\n';
        report.text += message;
    }
    if (report.text.empty())
        report.text = silentEnd(outcome.end);
    return report;
}

} // namespace r57::shell
