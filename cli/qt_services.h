#pragma once
// What r57cli's Qt module offers (only in builds with the desktop program):
// the live grab of the projector screen through the program's monitor list
// and screen grab, and desktop notifications. Main thread only.
namespace r57::cli {

// Registers the grab as the display screen source and the notifications;
// the module is loaded when either is first used.
void registerQtModuleServices();

} // namespace r57::cli
