/*
 * Chooses the screenshot backend. An environment value of exactly "portal" or "x11" wins. Any
 * other text falls back to Portal on a Wayland session and to X11 otherwise.
 */
#include "screenshot_backend.h"

#include "platform/system/display_session.h"
#include "platform/system/environment.h"

#include <string>
#include <string_view>

namespace r57::image {

ScreenshotBackend screenshotBackendFor(const char *choice, bool waylandSession) {
    // A null choice is treated as empty text.
    const std::string_view chosen = choice != nullptr ? choice : "";
    if (chosen == "portal") {
        return ScreenshotBackend::Portal;
    }
    if (chosen == "x11") {
        return ScreenshotBackend::X11;
    }
    return waylandSession ? ScreenshotBackend::Portal : ScreenshotBackend::X11;
}

ScreenshotBackend screenshotBackend() {
    const std::string choice = platform::environmentText("R57_SCREENSHOT_BACKEND");
    return screenshotBackendFor(choice.c_str(), platform::isWaylandSession());
}

} // namespace r57::image
