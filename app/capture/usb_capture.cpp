// The capture over USB: the board's drive, the capture command through the
// channel's worker, the progress dialog, the result file and the image the
// board leaves on its drive.
#include "capture/board_messages.h"
#include "capture/capture_workflow.h"
#include "capture/closing_steps.h"
#include "capture/progress_poll.h"
#include "usb/board_protocol.h"

namespace r57::capture {

namespace fs = std::filesystem;

CaptureOutcome CaptureWorkflow::usbCapture(const CaptureRequest &request) {
    WorkflowPorts &p = m_ports;
    WorkingValues &v = p.values;
    const config::IniSettings &texts = p.texts;
    const auto fail = [&](const std::string *message, CaptureEnd end) {
        if (message != nullptr) {
            p.ui.showMessage(*message);
        }
        return CaptureOutcome{end, true, 0};
    };

    v.AutoPlayBlocked = true;
    std::string root;
    if (p.usb.FindBoardDrive(root)) {
        p.usb.DeleteProgressFile(root);
        p.usb.DeleteResultFile(root);
        p.usb.DeleteCommandFile(root);
    }
    p.usb.StartCommunicationThread();
    p.mainWindow.StopTimer4();
    const ClosingSteps closing([&] {
        p.mainWindow.EnableMainButtons(true);
        p.mainWindow.StartTimer4();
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
    if (p.usb.SendBoardCommand(usb::BoardCommandCapture, 2000, true) != usb::ChannelServed) {
        return fail(&texts.MsgErrorOTHER, CaptureEnd::Refused);
    }

    const ProgressOutcome progress = runCaptureProgress(p);
    if (progress.result != ProgressDone) {
        p.usb.StopCommunicationThread();
        const CaptureEnd end =
            progress.end == ProgressEnd::Stalled ? CaptureEnd::Stalled : CaptureEnd::BoardLost;
        return fail(captureProgressMessage(texts, progress.result, false), end);
    }

    const ports::TBoardResult result = p.usb.GetBoardResult();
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
    if (request.output.setStripMode) {
        request.output.setStripMode(v.BoardValue1 != 0 && v.BoardValue3 != 0);
    }
    v.ModelVariant = static_cast<char>(result.ModelVariant);

    // The board writes its image before its result; an image left by an
    // earlier capture ends the wait at once.
    const fs::path image = fs::path(root) / usb::BoardImageName;
    if (!waitUntil(
            p, [&] { return fs::exists(image); }, v.timings.usbImageWait)) {
        p.usb.StopCommunicationThread();
        return fail(&texts.MsgErrorOTHER, CaptureEnd::NoImage);
    }
    const int opened = request.output.OpenCapturedImage(root, screenshot);
    if (opened != 0) {
        p.ui.showMessage(openImageFailedMessage(texts, opened));
        return {CaptureEnd::OpenFailed, true, opened};
    }
    return {CaptureEnd::Composed, true, 0};
}

} // namespace r57::capture
