/*
 * Keeps the one registered screen-grab factory in a function-local static. makeDisplayScreenSource
 * calls it when one is set and otherwise returns nullptr without touching `failure`.
 */
#include "display_screen.h"

#include "platform/system/environment.h"

namespace r57::cli {

namespace {

DisplayScreenFactory &registered() {
    static DisplayScreenFactory factory;
    return factory;
}

} // namespace

void setDisplayScreenFactory(DisplayScreenFactory factory) {
    registered() = std::move(factory);
}

std::unique_ptr<ports::ScreenSource> makeDisplayScreenSource(int monitor, std::string &failure) {
    return registered() ? registered()(monitor, failure) : nullptr;
}

bool displayAvailable() {
    // Only the environment variables are checked, not whether the display can be opened.
    return platform::isEnvironmentSet("DISPLAY") || platform::isEnvironmentSet("WAYLAND_DISPLAY");
}

} // namespace r57::cli
