// r57software: help and version on the terminal, the single instance check,
// then the long-lived windows in their fixed order, the ways to ask the
// program from outside (a second start, the session bus, the tray icon, a
// shortcut in every program), then the event loop.
#include "config/ini_file_io.h"
#include "gui/desktop/desktop_notifier.h"
#include "platform/system/display_session.h"
#include "platform/system/environment.h"
#include "platform/system/large_image_heap.h"
#include "platform/system/single_instance.h"
#include "platform/system/terminal.h"
#include "platform/system/version.h"
#include "shell/bus_service.h"
#include "shell/capture_shortcut.h"
#include "shell/open_scan.h"
#include "shell/open_scan_handoff.h"
#include "shell/program_commands.h"
#include "shell/tray_icon.h"
#include "shell/window_set.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <optional>
#include <string>

namespace {

// Every size the build drew from the SVG; the window manager picks from them.
QIcon programIcon() {
    QIcon icon;
    const QDir folder(QStringLiteral(":/icons"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        icon.addFile(folder.filePath(name));
    }
    return icon;
}

// Help and version are answered without a display and also while another
// instance runs; nothing when the line asks for neither.
std::optional<int> answerHelpOrVersion(int argc, char **argv) {
    if (!r57::shell::mayAskForHelpOrVersion(argc, argv)) {
        return std::nullopt;
    }
    const QCoreApplication core(argc, argv);
    const r57::shell::OpenScanArguments arguments =
        r57::shell::parseOpenScan(QCoreApplication::arguments());
    // A line this cannot read may hold Qt's own options: the full start reads it.
    if (arguments.exitCode != 0) {
        return std::nullopt;
    }
    std::fputs(arguments.message.c_str(), stdout);
    return 0;
}

// As long as the bus waits for a program it started to take its name.
constexpr int kBusStartLimitMs = 25000;

// A second start: a scan to open, a capture or a feed goes to the running
// program; a plain start ends quietly as before.
int handToRunningInstance(int argc, char **argv) {
    const QCoreApplication core(argc, argv);
    const r57::shell::OpenScanArguments arguments =
        r57::shell::parseOpenScan(QCoreApplication::arguments());
    if (arguments.exitCode) {
        std::fputs(arguments.message.c_str(), stderr);
        return *arguments.exitCode;
    }
    if (arguments.command) {
        const r57::shell::HandoffResult handed =
            r57::shell::handCommandOver(r57::shell::openScanSocketPath(), *arguments.command);
        std::fputs(handed.message.c_str(), stderr);
        // Started from a keyboard shortcut, nobody reads standard error.
        if (handed.exitCode != 0 && !r57::platform::stderrIsTerminal()) {
            std::string body = handed.message;
            while (!body.empty() && body.back() == '\n')
                body.pop_back();
            r57::desktop::BusNotifier(r57::desktop::BusNotifier::Delivery::Awaited)
                .notify(r57::ports::NotificationKind::Failed, "R57 Software", body);
        }
        return handed.exitCode;
    }
    if (!arguments.request) {
        // The bus started this for a call to the running program, which is
        // still starting: the call reaches it if this start outlives that.
        if (r57::platform::isEnvironmentSet("DBUS_STARTER_ADDRESS"))
            r57::shell::BusService::awaitRunningProgram(kBusStartLimitMs);
        return 0;
    }
    const r57::shell::HandoffResult handed =
        r57::shell::handOpenScanOver(r57::shell::openScanSocketPath(), *arguments.request);
    std::fputs(handed.message.c_str(), stderr);
    return handed.exitCode;
}

} // namespace

int main(int argc, char **argv) {
    using namespace r57;
    QCoreApplication::setApplicationName(QStringLiteral("DARO R-57 Software"));
    QCoreApplication::setApplicationVersion(QString::fromStdString(platform::fileVersionText()));
    if (const std::optional<int> status = answerHelpOrVersion(argc, argv)) {
        return *status;
    }
    std::optional<platform::InstanceLock> lock = platform::claimSingleInstance();
    if (!lock) {
        return handToRunningInstance(argc, argv);
    }

    // The board library traces every exchange on standard output, which a
    // desktop session writes to the user's journal: only on request here.
    if (!platform::isEnvironmentSet("BOARDLINK_TRACE")) {
        platform::setEnvironment("BOARDLINK_TRACE", "0");
    }
    platform::keepLargeImageBuffersInHeap();
    // On a Wayland session the windows go through XWayland so that the marks
    // and the frameless main window can be placed.
    platform::chooseQtPlatform();
    QApplication app(argc, argv);
    // Lets the desktop match the windows to the installed entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral(R57_APP_ID));
    QApplication::setWindowIcon(programIcon());
    QApplication::setQuitOnLastWindowClosed(false);

    const shell::OpenScanArguments arguments = shell::parseOpenScan(QApplication::arguments());
    if (arguments.exitCode) {
        std::fputs(arguments.message.c_str(), *arguments.exitCode == 0 ? stdout : stderr);
        return *arguments.exitCode;
    }
    const std::optional<shell::OpenScanRequest> &openRequest = arguments.request;
    const std::optional<shell::ProgramCommand> startCommand = arguments.command;

    shell::WindowSet windows(config::ResolveIniPath());
    shell::MainWindow &formMain = windows.formMain;
    // Not quit(): that closes every window first, and the image window would
    // ask about its unsaved image a second time (No would then leave the
    // program running without its main window).
    formMain.setClosedHandler([] { QCoreApplication::exit(0); });
    shell::ProgramCommands commands(windows);
    const auto ask = [&commands](shell::ProgramCommand command) {
        return commands.request(command);
    };
    // An open waits on the event loop; no command may start inside it.
    const auto open = [&windows, &commands](const shell::OpenScanRequest &request) {
        commands.setOtherWork("A scan is being opened");
        const int result = shell::openScan(windows.imageWindow, request);
        commands.setOtherWork(std::nullopt);
        return result;
    };
    const shell::OpenScanListener handedOver(shell::openScanSocketPath(), open, ask);
    shell::BusService bus(commands);
    windows.boardWorkflows.setCaptureEnded(
        [&bus](const shell::CaptureEnding &ending) { bus.captureEnded(ending); });
    const shell::TrayIcon tray(commands, windows.formSettings, formMain.optionsFile());
    shell::CaptureShortcut shortcut(commands, windows.formSettings, formMain.optionsFile());
    windows.formSettings.setShortcutHooks(
        {[&shortcut] { return shortcut.way() != shell::CaptureShortcut::Way::None; },
         [&shortcut](bool on, const QString &keys) { return shortcut.tryKeys(on, keys); },
         [&shortcut] { return shortcut.state(); }});
    // Ready for requests once started up, when a click would be taken: a
    // bus activation's call waits for the name until then, and the line's
    // --capture or --feed runs then.
    formMain.whenStartedUp([&bus, &ask, startCommand] {
        QString error;
        if (!bus.publish(QDBusConnection::sessionBus(), error))
            std::fprintf(stderr, "r57software takes no requests over the session bus: %s\n",
                         qPrintable(error));
        if (startCommand) {
            if (const std::optional<std::string> refused = ask(*startCommand))
                std::fprintf(stderr, "r57software: %s\n", refused->c_str());
        }
    });
    if (openRequest) {
        // Once the event loop runs, so the windows are placed and painted.
        QTimer::singleShot(0, &formMain, [&open, &openRequest] { open(*openRequest); });
    }

    formMain.show();
    const int status = QApplication::exec();
    lock->release();
    return status;
}
