/*
 * Builds every long-lived window from one settings file and connects them through handlers. The
 * image window gets a host of lambdas that read the main window's current values. The album window
 * gets a host that decides whether a page may replace the shown image. The main window's capture
 * and feed buttons run BoardWorkflows. Album pages that are stored or added are composed on
 * pageKeeper. Members are built in declaration order, so a member built later may take an earlier
 * one, as formSettings takes formMain.
 */
#include "shell/window_set.h"

#include "album/album_library.h"
#include "album/page_composition.h"
#include "capture/option_tasks.h"
#include "config/program_options.h"
#include "shell/projector_capture_hooks.h"

namespace r57::shell {

WindowSet::WindowSet(const std::filesystem::path &iniFile)
    : formMain(settings, iniFile), formSettings(formMain, settings),
      makerManager(formMain.values().MonitorIndex, formMain.values().ProjectorMonitor),
      imageWindow(settings), captureProgress(settings), formProgress(settings),
      passwordDialog(settings), feedProgress(settings),
      albumWindow(album::albumsFolder(std::filesystem::absolute(iniFile).parent_path())),
      ui(settings, {captureProgress, feedProgress, passwordDialog}, &formMain),
      boardWorkflows(formMain, imageWindow, ui, std::filesystem::absolute(iniFile).parent_path()) {
    makerManager.setMonitorResetHandler([this] { formSettings.FillMonitorList(); });
    formMain.setPeers(
        {&formSettings, &fullScreenView, &makerManager, &messageWindow, &imageWindow});
    fullScreenView.setShownHandler([this] { formMain.raiseMainAndMarks(); });
    imageWindow.setFullScreenWindow(&fullScreenView);

    image::ImageWindowHost host;
    host.inputs = [this] {
        // The values are read on each call, so the image window sees changes made after
        // construction.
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
        // A test's grabMonitor, when set, replaces the screen grab; it is read at capture time, so
        // it may be set after construction.
        if (grabMonitor) {
            hooks.grabMonitor = grabMonitor;
        }
        image::ProjectorCapture capture(std::move(hooks), projectorCaptureTexts(formMain));
        return capture.CaptureProjectorDisplay(formMain.values().MonitorIndex, screenshot);
    };
    // These are pointers into the main window's save-dialog state, so folder and type are shared
    // between the two windows rather than copied.
    host.SaveFolder = &formMain.saveDialogState().folder;
    host.SaveFileType = &formMain.saveDialogState().type;
    host.modelText = [this] { return formMain.values().ModelText; };
    host.enableMainButtons = [this](bool enable) { formMain.EnableMainButtons(enable); };
    const auto showAlbum = [this] {
        // Shows the album of the page on display, else the latest album.
        if (const auto &page = imageWindow.albumPage())
            albumWindow.showAlbum(page->album, page->number);
        else
            albumWindow.showLatest();
    };
    const auto newAlbum = [this] { albumWindow.newAlbum(); };
    host.showAlbum = showAlbum;
    host.newAlbum = newAlbum;
    const auto keepComposition = [this](const std::filesystem::path &album, int number) {
        // The task copies album and number, because it may run after the caller's arguments are
        // gone.
        pageKeeper.start([album, number] { album::keepPageComposition(album, number); });
    };
    // With one thread, two compositions never run at once.
    pageKeeper.setMaxThreadCount(1);
    host.albumPageStored = [this, keepComposition](const std::filesystem::path &album, int number) {
        albumWindow.pageChanged(album);
        keepComposition(album, number);
    };
    imageWindow.setHost(std::move(host));
    formMain.setAlbumHandlers(showAlbum, newAlbum);

    album::AlbumWindowHost albumHost;
    albumHost.showPage = [this](image::ComposedScan scan, const std::filesystem::path &album,
                                int number) {
        // A page shown is kept in its album; only another image is asked about.
        if (!imageWindow.albumPage() && !imageWindow.mayReplaceImage())
            return false;
        imageWindow.showScan(std::move(scan));
        imageWindow.showingAlbumPage(album, number);
        return true;
    };
    albumHost.pageDeleted = [this](const std::filesystem::path &album, int number) {
        // Only deleting the very page on display makes the image window forget it.
        if (imageWindow.albumPage() == image::AlbumPage{album, number})
            imageWindow.forgetAlbumPage();
    };
    albumHost.textRecognition = [this] {
        // The options file is read on each call, so a changed recognition setting applies to the
        // next page.
        return capture::recognitionTask(config::loadProgramOptions(formMain.optionsFile()));
    };
    albumWindow.setHost(std::move(albumHost));
    boardWorkflows.setPageAdded(
        [this, keepComposition](const std::filesystem::path &album, int number) {
            albumWindow.pageAdded(album, number);
            keepComposition(album, number);
        });
    imageWindow.setOutput(&formProgress, formMain.saveStateFile());

    // The workflows' messages and yes/no questions go to the main window.
    ui.setMessageSink([this](const std::string &text) { formMain.showMessage(text); });
    ui.setAskYesNo([this](const std::string &text) { return formMain.askYesNo(text); });
    formMain.setCaptureHandler([this] { boardWorkflows.capture(); });
    formMain.setFeedHandler([this] { boardWorkflows.feed(); });
}

} // namespace r57::shell
