#pragma once
// Which display session the program runs in, and the window system it uses
// there. On a Wayland session the windows go through XWayland: a native
// Wayland client cannot place frameless, always-on-top windows at a
// monitor's corners, which the marks need. Main thread, before any thread
// or application object exists (it changes the environment).
#include <string>

namespace r57::platform {

// A Wayland session: WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland".
bool isWaylandSession(const char *waylandDisplay, const char *sessionType);
bool isWaylandSession();

// The Qt platform to force: "xcb" on a Wayland session that offers XWayland
// (DISPLAY is set) when the user chose none in QT_QPA_PLATFORM; empty
// otherwise (the user's choice stands, and without XWayland the windows stay
// native rather than fail to open).
std::string forcedQtPlatform(const char *qtPlatform, const char *waylandDisplay,
                             const char *sessionType, const char *x11Display);

// Sets QT_QPA_PLATFORM to forcedQtPlatform() of the environment when that is
// not empty; true when it was set. Call before the application object.
bool chooseQtPlatform();

} // namespace r57::platform
