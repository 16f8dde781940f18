/*
 * Registers a factory that loads the Qt module when a grab is requested and asks it for a grab of
 * the chosen monitor; a load failure comes back as nullptr with the reason in `failure`.
 */
#include "display_grab.h"

#include "display_screen.h"
#include "qt_module.h"

namespace r57::cli {

void registerDisplayGrab() {
    setDisplayScreenFactory(
        [](int monitor, std::string &failure) -> std::unique_ptr<ports::ScreenSource> {
            const QtModuleEntries *qt = loadQtModule(failure);
            if (qt == nullptr) {
                return nullptr;
            }
            return std::unique_ptr<ports::ScreenSource>(qt->newDisplayGrab(monitor));
        });
}

} // namespace r57::cli
