#pragma once
// Where r57cli gets the projector screenshot when no --screenshot is given:
// a screen source that grabs the display, registered by whoever links one
// in (the program's widgets library has the grab). Main thread only.
#include "ports/screen_source.h"

#include <functional>
#include <memory>

namespace r57::cli {

// Makes the grab of monitor `monitor` (0 the first).
using DisplayScreenFactory = std::function<std::unique_ptr<ports::ScreenSource>(int monitor)>;

// Registers the grab; an empty factory removes it.
void setDisplayScreenFactory(DisplayScreenFactory factory);
// The registered grab, or nullptr when none is linked in.
std::unique_ptr<ports::ScreenSource> makeDisplayScreenSource(int monitor);
// A display is there to grab from (X11 or Wayland).
bool displayAvailable();

} // namespace r57::cli
