// r57software: single instance check, then the long-lived windows in their
// fixed order, then the event loop.
#include "config/ini_file_io.h"
#include "config/ini_settings.h"
#include "config/ui/formsettings.h"
#include "image/ui/frmimg.h"
#include "image/ui/frmmakermanager.h"
#include "platform/system/display_session.h"
#include "platform/system/single_instance.h"
#include "shell/formmain.h"
#include "shell/placeholderforms.h"

#include <QApplication>

#include <optional>

int main(int argc, char **argv) {
    using namespace r57;
    std::optional<platform::InstanceLock> lock = platform::claimSingleInstance();
    if (!lock) {
        return 0;
    }

    // On a Wayland session the windows go through XWayland so that the marks
    // and the frameless main window can be placed.
    platform::chooseQtPlatform();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DARO R-57 Software"));
    QApplication::setQuitOnLastWindowClosed(false);

    config::IniSettings settings;
    shell::TFormMain formMain(settings, config::ResolveIniPath());
    config::TFormSettings formSettings(formMain, settings);
    shell::TfrmFull frmFull;
    image::TfrmMakerManager makerManager(formMain.values().MonitorIndex,
                                         formMain.values().ProjectorMonitor);
    shell::TfrmMsg frmMsg;
    image::TfrmImg frmImg;
    shell::TpxFormProgress pxFormProgress;
    shell::TFormProgress formProgress;
    shell::TkpPass kpPass;
    shell::TpxFormProgressF pxFormProgressF;

    makerManager.setMonitorResetHandler([&formSettings] { formSettings.FillMonitorList(); });
    formMain.setPeers({&formSettings, &frmFull, &makerManager, &frmMsg, &frmImg});
    formMain.setClosedHandler([] { QCoreApplication::quit(); });

    formMain.show();
    const int status = QApplication::exec();
    lock->release();
    return status;
}
