#pragma once
// The program's long-lived windows in their start-up order, wired to each
// other. main() and the tests build the program through this one place.
// GUI thread only; a QApplication must exist.
#include "config/ini_settings.h"
#include "config/ui/formsettings.h"
#include "image/ui/frmfull.h"
#include "image/ui/frmimg.h"
#include "image/ui/frmmakermanager.h"
#include "output/ui/formprogress.h"
#include "shell/formmain.h"
#include "shell/placeholderforms.h"

#include <filesystem>

namespace r57::shell {

class WindowSet {
public:
    // Loads the settings from `iniFile` (through the main window) and wires
    // the windows; nothing is shown yet.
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
    TpxFormProgress pxFormProgress;
    output::TFormProgress formProgress;
    TkpPass kpPass;
    TpxFormProgressF pxFormProgressF;
};

} // namespace r57::shell
