#pragma once
// Where r57cli gets the projector screenshot when no --screenshot is given:
// a screen source that grabs the display, registered by whoever links one
// in (the program's widgets library has the grab). Main thread only.
#include "ports/screen_source.h"

#include <functional>
#include <memory>
#include <string>

namespace r57::cli {

// Makes the grab of monitor `monitor` (0 the first); nullptr, with the
// reason in `failure`, when it cannot be had.
using DisplayScreenFactory =
    std::function<std::unique_ptr<ports::ScreenSource>(int monitor, std::string &failure)>;

// Registers the grab; an empty factory removes it.
void setDisplayScreenFactory(DisplayScreenFactory factory);
// The registered grab; nullptr when none is linked in (`failure` left
// empty) or when it cannot be had (`failure` says why).
std::unique_ptr<ports::ScreenSource> makeDisplayScreenSource(int monitor, std::string &failure);
// A display is there to grab from (X11 or Wayland).
bool displayAvailable();

} // namespace r57::cli
