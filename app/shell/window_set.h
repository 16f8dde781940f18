#pragma once
// The program's long-lived windows in their start-up order, wired to each
// other. main() and the tests build the program through this one place.
// GUI thread only; a QApplication must exist.
#include "config/ini_settings.h"
#include "gui/album/album_window.h"
#include "gui/capture/password_dialog.h"
#include "gui/capture/progress_dialog.h"
#include "gui/capture/qt_ui.h"
#include "gui/config/settings_dialog.h"
#include "gui/image/full_screen_view.h"
#include "gui/image/image_window.h"
#include "gui/image/projector_marks.h"
#include "gui/output/save_progress_dialog.h"
#include "shell/board_workflows.h"
#include "shell/main_window.h"
#include "shell/placeholder_forms.h"

#include <QThreadPool>

#include <filesystem>
#include <functional>

namespace r57::shell {

class WindowSet {
public:
    // Loads the settings from `iniFile` (through the main window) and wires
    // the windows; nothing is shown yet. The board's image is received in
    // the settings file's folder.
    explicit WindowSet(const std::filesystem::path &iniFile);
    WindowSet(const WindowSet &) = delete;
    WindowSet &operator=(const WindowSet &) = delete;

    config::IniSettings settings;
    MainWindow formMain;
    config::SettingsDialog formSettings;
    image::FullScreenView fullScreenView;
    image::ProjectorMarks makerManager;
    MessageWindow messageWindow;
    image::ImageWindow imageWindow;
    capture::CaptureProgressDialog captureProgress;
    output::SaveProgressDialog formProgress;
    capture::PasswordDialog passwordDialog;
    capture::FeedProgressDialog feedProgress;
    // The albums under the settings file's folder.
    album::AlbumWindow albumWindow;
    // The workflows' Ui over the three dialogs; its messages go through the
    // main window's.
    capture::QtUi ui;
    // The scan and feed buttons' work.
    BoardWorkflows boardWorkflows;
    // Composes album pages after a capture or an adjustment, one at a time
    // and off the GUI thread, and keeps them for the export. Last member: it
    // waits for its work before the rest goes.
    QThreadPool pageKeeper;

    // Tests grab the projector monitor here instead of from the screen:
    // 0 done (out filled), anything else failed.
    std::function<int(int monitorIndex, image::Raster &out)> grabMonitor;
};

} // namespace r57::shell
