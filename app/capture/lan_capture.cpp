// The capture over the LAN: checks, screenshot, the capture thread, the
// password, the progress dialog, the board's values and the image.
#include "capture/board_messages.h"
#include "capture/capture_delivery.h"
#include "capture/capture_thread.h"
#include "capture/capture_workflow.h"
#include "capture/closing_steps.h"
#include "capture/password_entry.h"
#include "capture/progress_poll.h"
#include "ports/usb_protocol.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace r57::capture {

namespace {

namespace fs = std::filesystem;

void removeFile(const fs::path &file) {
    std::error_code ignored;
    fs::remove(file, ignored);
}

// The data folder as the library wants it: existing, ending in "/".
std::string receptionFolder(const fs::path &dataFolder) {
    std::error_code ignored;
    fs::create_directories(dataFolder, ignored);
    std::string folder = dataFolder.string();
    // An empty path becomes "/", "data" becomes "data/", and "data/" stays as it is.
    if (folder.empty() || folder.back() != '/') {
        folder += '/';
    }
    return folder;
}

void takeBoardValues(WorkflowPorts &ports) {
    WorkingValues &v = ports.values;
    std::array<int, 4> info{0, 0, 0, 0};
    // The array starts at zeros, so any value the call leaves untouched reads as 0.
    ports.lan.GetBoardInfo(v.BoardAddress, v.BoardPort, v.BoardPassword, info);
    // The LAN gives the page values in another order than the USB file.
    v.BoardValue1 = info[1];
    v.BoardValue2 = info[0];
    v.BoardValue3 = info[3];
    v.BoardValue4 = info[2];
    std::string model;
    std::string label;
    // Only a model of at least five characters is used. For example, "ABCDx" gives variant 'x' and
    // model text "ABCD " (the first four characters and a space).
    if (ports.lan.GetBoardType(v.BoardAddress, v.BoardPort, model) == 0 && model.size() >= 5) {
        v.ModelVariant = model[4];
        v.ModelText = model.substr(0, 4) + " ";
        label = ports.texts.LabelR45 + " " + v.ModelText;
    }
    // When the type could not be read, the label passed is empty.
    ports.mainWindow.ShowDeviceLabel(label);
}

// Why the library gave up on the image, in words; empty when it did not
// say (the board's stream broke, the wait ran out).
std::string receptionFailure(int systemError, const std::string &folder) {
    // The shift turns the byte limit into whole megabytes for the message.
    if (systemError == EFBIG) {
        return "the board sent more than " + std::to_string(ports::kLanImageLimitBytes >> 20) +
               " MB, more than any image the program loads";
    }
    if (systemError != 0) {
        return std::generic_category().message(systemError) + " (" + folder + ")";
    }
    return {};
}

} // namespace

CaptureOutcome CaptureWorkflow::lanCapture(const CaptureRequest &request) {
    WorkflowPorts &p = m_ports;
    WorkingValues &v = p.values;
    const config::TextCatalogue &texts = p.texts;
    CaptureThread thread(p.lan);
    // The timer and the main buttons go off before any check, so every return, early ones
    // included, depends on the closing steps to restore them.
    p.mainWindow.StopKeepVisibleTimer();
    p.mainWindow.EnableMainButtons(false);
    const ClosingSteps closing([&] {
        thread.abandon();
        p.mainWindow.EnableMainButtons(true);
        p.mainWindow.StartKeepVisibleTimer();
        v.AutoPlayBlocked = false;
    });
    // The message is shown only when one is given, with the reason added. nullptr is used for the
    // declined screenshot and the cancelled password.
    const auto fail = [&](const std::string *message, CaptureEnd end,
                          const std::string &reason = {}) {
        if (message != nullptr) {
            p.ui.showMessage(withReason(*message, reason));
        }
        return CaptureOutcome{end, false, 0, reason};
    };
    // The folder is made and normalised before the checks, so the image path is known to
    // cancelled() at every wait.
    const std::string folder = receptionFolder(p.dataFolder);
    const fs::path image = fs::path(folder) / usb::BoardImageName;
    // Our own stop, at any wait: the board is told, nothing is kept.
    const auto cancelled = [&] {
        thread.abandon();
        // The cancel goes only to a board that still answers; the image file is removed either
        // way.
        if (p.lan.GetBoardExistance(v.BoardAddress) == 0) {
            p.lan.MakeBoardCancel(v.BoardAddress, v.BoardPort, v.BoardPassword);
        }
        removeFile(image);
        return CaptureOutcome{CaptureEnd::Cancelled, false, 0, {}};
    };

    if (!addressLooksValid(v.BoardAddress)) {
        return fail(&texts.MsgIPNotFine, CaptureEnd::BadAddress);
    }
    if (!portInRange(v.BoardPort)) {
        return fail(&texts.MsgPortNotFine, CaptureEnd::BadPort);
    }
    if (p.lan.GetBoardExistance(v.BoardAddress) != 0) {
        return fail(&texts.MsgSelectedBoardNotFound, CaptureEnd::NoBoard);
    }
    // Set before the progress poll, which reads it to pick the LAN poll over the drive poll.
    v.NetworkCapture = true;
    image::Raster screenshot;
    // Without a screenshot source, or when the screenshot fails, the capture ends as Declined with
    // no message.
    if (request.screenshot == nullptr || !request.screenshot->CaptureProjectorDisplay(screenshot)) {
        return fail(nullptr, CaptureEnd::Declined);
    }

    auto params = std::make_shared<ports::CaptureThreadParams>();
    params->address = v.BoardAddress;
    params->localPort = v.BoardPort;
    params->password = v.BoardPassword;
    params->folder = folder;
    params->folderCapacity = static_cast<int>(params->folder.size() + 1);
    // Copies at most size minus one characters and leaves the last byte untouched.
    std::strncpy(params->fileName.data(), usb::BoardImageName, params->fileName.size() - 1);
    // A file left by an earlier capture must not pass for this one's.
    removeFile(image);
    if (!thread.start(params)) {
        return fail(&texts.MsgErrorOTHER, CaptureEnd::Refused);
    }
    // The wait lets the board take the command before its status is read; a false wait is handled
    // as a cancel.
    if (!waitWithEvents(p, v.timings.commandSettle)) {
        return cancelled();
    }

    ports::BoardStatus status;
    p.lan.GetBoardStatus(v.BoardAddress, v.BoardPort, v.BoardPassword, status);
    // If the password entry is cancelled, the capture counts as cancelled when a stop was
    // requested, and otherwise ends as PasswordCancelled with no message.
    if (status.wantsPassword()) {
        if (!enterBoardPassword(p, status)) {
            return stopRequested(p) ? cancelled() : fail(nullptr, CaptureEnd::PasswordCancelled);
        }
        // The first command went out with the old password: send it again.
        thread.abandon();
        // A new copy of the parameters carries the accepted password and a cleared ack, rather
        // than changing the object the abandoned thread was started with.
        params = std::make_shared<ports::CaptureThreadParams>(*params);
        params->password = v.BoardPassword;
        params->ack = 0;
        if (!thread.start(params)) {
            return fail(&texts.MsgErrorOTHER, CaptureEnd::Refused);
        }
        if (!waitWithEvents(p, v.timings.commandSettle)) {
            return cancelled();
        }
    }
    // The status is read again after the start, which may have been repeated. Any message from
    // lanCaptureStatusMessage ends the capture, as Busy only for the busy text.
    status = {};
    p.lan.GetBoardStatus(v.BoardAddress, v.BoardPort, v.BoardPassword, status);
    if (const std::string *message =
            lanCaptureStatusMessage(texts, status.state, params->acknowledge())) {
        const bool busy = message == &texts.MsgStatusBusy;
        return fail(message, busy ? CaptureEnd::Busy : CaptureEnd::Refused);
    }

    // On failure the dialog's message is shown, a board that still answers is told to cancel, and
    // the end is mapped; DriveMissing falls to BoardLost.
    const ProgressOutcome progress = runCaptureProgress(p);
    if (progress.result != ProgressDone) {
        thread.abandon();
        const std::string *message = captureProgressMessage(texts, progress.result, true);
        if (message != nullptr) {
            p.ui.showMessage(*message);
        }
        if (p.lan.GetBoardExistance(v.BoardAddress) == 0) {
            p.lan.MakeBoardCancel(v.BoardAddress, v.BoardPort, v.BoardPassword);
        }
        removeFile(image);
        switch (progress.end) {
        case ProgressEnd::Cancelled:
            return {CaptureEnd::Cancelled, false, 0, {}};
        case ProgressEnd::Stalled:
            return {CaptureEnd::Stalled, false, 0, {}};
        case ProgressEnd::BoardFailed:
            return {CaptureEnd::Refused, false, 0, {}};
        default:
            return {CaptureEnd::BoardLost, false, 0, {}};
        }
    }

    // The board's values are read once the board reports done, before the reception is awaited.
    takeBoardValues(p);

    // Never a partial file: wait until the library has finished the reception.
    const ReceptionEnd received = waitForReception(
        p, [&] { return fs::exists(image); }, [&] { return thread.finished(); });
    if (received == ReceptionEnd::Cancelled) {
        return cancelled();
    }
    // A time-out, a non-zero thread result or a missing file all end as NoImage, with the reason
    // taken from the system error left in the parameters.
    if (received != ReceptionEnd::Finished || thread.result() != 0 || !fs::exists(image)) {
        thread.abandon();
        removeFile(image);
        return fail(&texts.MsgErrorOTHER, CaptureEnd::NoImage,
                    receptionFailure(params->systemError, folder));
    }
    thread.join();
    if (stopRequested(p)) {
        return cancelled();
    }

    // The board image is removed after delivery, whatever the outcome.
    CaptureOutcome delivered =
        deliverCapture(p, request, image, boardStrips(v, false), std::move(screenshot), false);
    removeFile(image);
    return delivered;
}

} // namespace r57::capture
