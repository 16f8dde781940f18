#pragma once
// What r57cli's Qt module offers (only in builds with the desktop program):
// the live grab of the projector screen through the program's monitor list
// and screen grab, and desktop notifications. Main thread only.
#include <string>

namespace r57::cli {

// Registers the grab as the display screen source, the notifications and
// the clipboard holder; the module is loaded when one is first used.
void registerQtModuleServices();

// The hidden hold-clipboard command that --copy starts: the PNG on
// standard input, served as the clipboard until another program takes it.
int runHoldClipboard(const std::string &savedFile);

} // namespace r57::cli
