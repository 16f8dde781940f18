#pragma once
// The live grab of the projector screen for r57cli capture, through the
// program's monitor list and screen grab (only in builds with the desktop
// program). Main thread only.
namespace r57::cli {

// Registers the grab as the display screen source.
void registerDisplayGrab();

} // namespace r57::cli
