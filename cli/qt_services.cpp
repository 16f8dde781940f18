#include "qt_services.h"

#include "desktop_services.h"
#include "display_screen.h"
#include "qt_module.h"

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
            std::string ignored; // a notification that can't be had is no failure
            if (const QtModuleEntries *qt = loadQtModule(ignored))
                qt->notify(kind, summary, body);
        });
}

} // namespace r57::cli
