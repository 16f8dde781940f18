// The capture over USB: the board's drive, the capture command through the
// channel's worker, the progress dialog, the result file and the image the
// board leaves on its drive.
#include "capture/board_messages.h"
#include "capture/capture_delivery.h"
#include "capture/capture_workflow.h"
#include "capture/closing_steps.h"
#include "capture/fresh_file.h"
#include "capture/progress_poll.h"
#include "ports/usb_protocol.h"

namespace r57::capture {

namespace fs = std::filesystem;

namespace {

// The USB channel's code for a command that was not written, in words.
std::string channelFailure(int code) {
    switch (code) {
    case usb::ChannelTimeout:
        return "the board drive did not take the command in time (channel code 1)";
    case usb::ChannelBusy:
        return "an earlier command still waits on the board drive (channel code 2)";
    case usb::ChannelTooLong:
        return "the command is too long for the channel (channel code 3)";
    default:
        return "channel code " + std::to_string(code);
    }
}

} // namespace

CaptureOutcome CaptureWorkflow::usbCapture(const CaptureRequest &request) {
    WorkflowPorts &p = m_ports;
    WorkingValues &v = p.values;
    const config::TextCatalogue &texts = p.texts;
    const auto fail = [&](const std::string *message, CaptureEnd end,
                          const std::string &reason = {}) {
        if (message != nullptr) {
            p.ui.showMessage(withReason(*message, reason));
        }
        return CaptureOutcome{end, true, 0, reason};
    };
    // Our own stop: the board is told where it still can be, nothing is opened.
    const auto cancelled = [&](bool tellBoard) {
        if (tellBoard) {
            p.usb.SendBoardCommand(usb::BoardCommandCancel, 2000, true);
        }
        return CaptureOutcome{CaptureEnd::Cancelled, true, 0, {}};
    };

    v.AutoPlayBlocked = true;
    std::string root;
    if (p.usb.FindBoardDrive(root)) {
        p.usb.DeleteProgressFile(root);
        p.usb.DeleteResultFile(root);
        p.usb.DeleteCommandFile(root);
    }
    p.usb.StartCommunicationThread();
    p.mainWindow.StopKeepVisibleTimer();
    const ClosingSteps closing([&] {
        p.mainWindow.EnableMainButtons(true);
        p.mainWindow.StartKeepVisibleTimer();
        p.usb.StopCommunicationThread();
        v.AutoPlayBlocked = false;
    });

    if (!lookForBoardDrive(p)) {
        return fail(&texts.MsgNotUsbConnect, CaptureEnd::NoBoard);
    }
    showDevice(p);
    if (root.empty() && !p.usb.FindBoardDrive(root)) {
        return fail(&texts.MsgNotUsbConnect, CaptureEnd::NoBoard);
    }
    p.mainWindow.EnableMainButtons(false);
    image::Raster screenshot;
    if (request.screenshot == nullptr || !request.screenshot->CaptureProjectorDisplay(screenshot)) {
        return fail(nullptr, CaptureEnd::Declined);
    }
    if (stopRequested(p)) {
        return cancelled(false);
    }
    // Nothing on the drive from before this command may answer it: the
    // worker gave the board turns since the first clean-up, and an earlier
    // command (a feed) may have left its result since; an earlier capture's
    // image must not end this one's wait.
    p.usb.DeleteProgressFile(root);
    p.usb.DeleteResultFile(root);
    const FreshFile image(fs::path(root) / usb::BoardImageName);
    const int sent = p.usb.SendBoardCommand(usb::BoardCommandCapture, 2000, true);
    if (stopRequested(p)) {
        return cancelled(sent == usb::ChannelServed);
    }
    if (sent != usb::ChannelServed) {
        return fail(&texts.MsgErrorOTHER, CaptureEnd::Refused, channelFailure(sent));
    }

    const ProgressOutcome progress = runCaptureProgress(p);
    if (progress.end == ProgressEnd::Cancelled) {
        p.usb.StopCommunicationThread();
        return cancelled(false);
    }
    if (progress.result != ProgressDone) {
        p.usb.StopCommunicationThread();
        const CaptureEnd end =
            progress.end == ProgressEnd::Stalled ? CaptureEnd::Stalled : CaptureEnd::BoardLost;
        return fail(captureProgressMessage(texts, progress.result, false), end);
    }

    const ports::UsbResultRecord result = p.usb.GetBoardResult();
    if (progress.cancelSent && result.Status != 0) {
        // The board's answer to our cancel, not a failure of its own.
        p.usb.StopCommunicationThread();
        return cancelled(false);
    }
    if (result.Status != 0) {
        p.usb.StopCommunicationThread();
        const std::string *message = usbResultMessage(texts, result.Status, result.ErrorCode);
        return fail(message,
                    message == &texts.MsgStatusBusy ? CaptureEnd::Busy : CaptureEnd::Refused);
    }
    v.BoardValue1 = result.Value1;
    v.BoardValue2 = result.Value2;
    v.BoardValue3 = result.Value3;
    v.BoardValue4 = result.Value4;
    v.ModelVariant = static_cast<char>(result.ModelVariant);

    // The board writes its image before its result. Without a new image the
    // result was not this capture's answer (a late one of an earlier command).
    if (!waitUntil(
            p, [&] { return image.arrived(); }, v.timings.usbImageWait)) {
        p.usb.StopCommunicationThread();
        if (stopRequested(p)) {
            return cancelled(false);
        }
        return fail(&texts.MsgErrorOTHER, CaptureEnd::NoImage,
                    "no new image on the board drive after its result");
    }
    if (stopRequested(p)) {
        p.usb.StopCommunicationThread();
        return cancelled(false);
    }
    return deliverCapture(p, request, fs::path(root) / usb::BoardImageName, boardStrips(v, true),
                          std::move(screenshot), true);
}

} // namespace r57::capture
