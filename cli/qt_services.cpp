/*
 * Hooks the Qt module into the command line's services. The display-screen factory and the notify
 * function each load the module through loadQtModule only when first called, and the clipboard
 * holder is switched to the program's own. runHoldClipboard takes the whole PNG from standard
 * input before it loads the module and hands the bytes over.
 */
#include "qt_services.h"

#include "clipboard_handoff.h"
#include "desktop_services.h"
#include "display_screen.h"
#include "qt_module.h"

#include <cstdio>

namespace r57::cli {

void registerQtModuleServices() {
    setDisplayScreenFactory(
        [](int monitor, std::string &failure) -> std::unique_ptr<ports::ScreenSource> {
            const QtModuleEntries *qt = loadQtModule(failure);
            if (qt == nullptr) {
                return nullptr;
            }
            return std::unique_ptr<ports::ScreenSource>(qt->newDisplayGrab(monitor));
        });
    setNotifyFunction(
        [](ports::NotificationKind kind, const std::string &summary, const std::string &body) {
            // A module that cannot be loaded leaves the notification unsent, without error.
            std::string ignored; // a notification that can't be had is no failure
            if (const QtModuleEntries *qt = loadQtModule(ignored))
                qt->notify(kind, summary, body);
        });
    setOwnClipboardHolder(true);
}

int runHoldClipboard(const std::string &savedFile) {
    std::string png;
    char buffer[65536];
    // Reads until fread returns 0, whether at end of input or on an error; the bytes go on
    // unchecked here.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, stdin))
        png.append(buffer, n);
    std::string failure;
    const QtModuleEntries *qt = loadQtModule(failure);
    if (qt == nullptr) {
        // The failure goes to standard output as one line, the same place the module's own answer
        // goes.
        std::printf("%s\n", failure.c_str());
        return 1;
    }
    return qt->holdClipboard(png, savedFile);
}

} // namespace r57::cli
