#pragma once
// The live grab of the projector screen for r57cli capture, through the
// program's monitor list and screen grab in r57cli's Qt module (only in
// builds with the desktop program). Main thread only.
namespace r57::cli {

// Registers the grab as the display screen source; the module is loaded
// when a grab is first made.
void registerDisplayGrab();

} // namespace r57::cli
