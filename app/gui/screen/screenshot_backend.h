#pragma once
// Which way the projector screenshot is taken. On X11 the screen is read
// directly; a Wayland compositor lets no client read the screen, so there the
// desktop portal takes it. Any thread.
namespace r57::image {

enum class ScreenshotBackend { X11, Portal };

// choice is R57_SCREENSHOT_BACKEND ("portal" or "x11" force a way; anything
// else is ignored); without a choice a Wayland session uses the portal.
ScreenshotBackend screenshotBackendFor(const char *choice, bool waylandSession);

// The same from the environment.
ScreenshotBackend screenshotBackend();

} // namespace r57::image
