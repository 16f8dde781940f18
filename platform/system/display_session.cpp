/*
 * Decides whether the program runs on a Wayland session and, when it does and XWayland is offered,
 * forces Qt onto its xcb backend by setting QT_QPA_PLATFORM. The pure overloads take the variables
 * as arguments; the others read the live environment.
 */
#include "display_session.h"
#include "environment.h"

#include <cstdlib>
#include <string_view>

namespace r57::platform {

namespace {

bool isSet(const char *value) {
    return value != nullptr && *value != '\0';
}

const char *env(const char *name) {
    return std::getenv(name); // NOLINT(concurrency-mt-unsafe)
}

} // namespace

// An empty WAYLAND_DISPLAY counts as unset, and the session type must be exactly "wayland".
bool isWaylandSession(const char *waylandDisplay, const char *sessionType) {
    return isSet(waylandDisplay) ||
           (sessionType != nullptr && std::string_view(sessionType) == "wayland");
}

bool isWaylandSession() {
    return isWaylandSession(env("WAYLAND_DISPLAY"), env("XDG_SESSION_TYPE"));
}

std::string forcedQtPlatform(const char *qtPlatform, const char *waylandDisplay,
                             const char *sessionType, const char *x11Display) {
    // With QT_QPA_PLATFORM unset, WAYLAND_DISPLAY "wayland-0" and DISPLAY ":0", the result is
    // "xcb"; a user's platform choice, an X11 session or a missing DISPLAY each give empty.
    if (isSet(qtPlatform) || !isWaylandSession(waylandDisplay, sessionType) || !isSet(x11Display)) {
        return {};
    }
    return "xcb";
}

bool chooseQtPlatform() {
    const std::string platform = forcedQtPlatform(env("QT_QPA_PLATFORM"), env("WAYLAND_DISPLAY"),
                                                  env("XDG_SESSION_TYPE"), env("DISPLAY"));
    if (platform.empty()) {
        return false;
    }
    // The result is whether setenv accepted the value.
    return setEnvironment("QT_QPA_PLATFORM", platform);
}

} // namespace r57::platform
