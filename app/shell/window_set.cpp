#include "shell/window_set.h"

#include "shell/projector_capture_hooks.h"

namespace r57::shell {

WindowSet::WindowSet(const std::filesystem::path &iniFile)
    : formMain(settings, iniFile), formSettings(formMain, settings),
      makerManager(formMain.values().MonitorIndex, formMain.values().ProjectorMonitor),
      imageWindow(settings), captureProgress(settings), formProgress(settings),
      passwordDialog(settings), feedProgress(settings),
      ui(settings, {captureProgress, feedProgress, passwordDialog}, &formMain),
      boardWorkflows(formMain, imageWindow, ui, std::filesystem::absolute(iniFile).parent_path()) {
    makerManager.setMonitorResetHandler([this] { formSettings.FillMonitorList(); });
    formMain.setPeers(
        {&formSettings, &fullScreenView, &makerManager, &messageWindow, &imageWindow});
    fullScreenView.setShownHandler([this] { formMain.raiseMainAndMarks(); });
    imageWindow.setFullScreenWindow(&fullScreenView);

    image::ImageWindowHost host;
    host.inputs = [this] {
        const capture::WorkingValues &v = formMain.values();
        image::ImageWindowInputs in;
        in.ModelVariant = v.ModelVariant;
        in.BoardValue1 = v.BoardValue1;
        in.BoardValue3 = v.BoardValue3;
        in.MarkColourIndex = v.MarkColourIndex;
        in.MonitorIndex = v.MonitorIndex;
        in.ShutdownPending = v.ShutdownPending;
        in.mainWindowPosition = formMain.pos();
        return in;
    };
    host.raiseMain = [this] { formMain.raiseMainAndMarks(); };
    host.captureProjector = [this](image::Raster &screenshot) {
        image::ProjectorCaptureHooks hooks = projectorCaptureHooks(formMain, &imageWindow);
        hooks.resetProgress = [this] { imageWindow.resetProgressForCapture(); };
        if (grabMonitor) {
            hooks.grabMonitor = grabMonitor;
        }
        image::ProjectorCapture capture(std::move(hooks), projectorCaptureTexts(formMain));
        return capture.CaptureProjectorDisplay(formMain.values().MonitorIndex, screenshot);
    };
    host.SaveFolder = &formMain.saveDialogState().folder;
    host.SaveFileType = &formMain.saveDialogState().type;
    host.modelText = [this] { return formMain.values().ModelText; };
    host.enableMainButtons = [this](bool enable) { formMain.EnableMainButtons(enable); };
    imageWindow.setHost(std::move(host));
    imageWindow.setOutput(&formProgress, formMain.saveStateFile());

    ui.setMessageSink([this](const std::string &text) { formMain.showMessage(text); });
    ui.setAskYesNo([this](const std::string &text) { return formMain.askYesNo(text); });
    formMain.setCaptureHandler([this] { boardWorkflows.capture(); });
    formMain.setFeedHandler([this] { boardWorkflows.feed(); });
}

} // namespace r57::shell
