#include "display_screen.h"

#include <cstdlib>

namespace r57::cli {

namespace {

DisplayScreenFactory &registered() {
    static DisplayScreenFactory factory;
    return factory;
}

bool set(const char *name) {
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

void setDisplayScreenFactory(DisplayScreenFactory factory) {
    registered() = std::move(factory);
}

std::unique_ptr<ports::ScreenSource> makeDisplayScreenSource(int monitor) {
    return registered() ? registered()(monitor) : nullptr;
}

bool displayAvailable() {
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

} // namespace r57::cli
