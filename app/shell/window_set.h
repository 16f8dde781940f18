#pragma once
// The program's long-lived windows in their start-up order, wired to each
// other. main() and the tests build the program through this one place.
// GUI thread only; a QApplication must exist.
#include "config/ini_settings.h"
#include "gui/capture/password_dialog.h"
#include "gui/capture/progress_dialog.h"
#include "gui/capture/qt_ui.h"
#include "gui/config/form_settings.h"
#include "gui/image/frm_full.h"
#include "gui/image/frm_img.h"
#include "gui/image/frm_maker_manager.h"
#include "gui/output/form_progress.h"
#include "shell/board_workflows.h"
#include "shell/form_main.h"
#include "shell/placeholder_forms.h"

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
    TFormMain formMain;
    config::TFormSettings formSettings;
    image::TfrmFull frmFull;
    image::TfrmMakerManager makerManager;
    TfrmMsg frmMsg;
    image::TfrmImg frmImg;
    capture::TpxFormProgress pxFormProgress;
    output::TFormProgress formProgress;
    capture::TkpPass kpPass;
    capture::TpxFormProgressF pxFormProgressF;
    // The workflows' Ui over the three dialogs; its messages go through the
    // main window's.
    capture::QtUi ui;
    // The scan and feed buttons' work.
    BoardWorkflows boardWorkflows;

    // Tests grab the projector monitor here instead of from the screen:
    // 0 done (out filled), anything else failed.
    std::function<int(int monitorIndex, image::Raster &out)> grabMonitor;
};

} // namespace r57::shell
