#pragma once
// What the Qt module's entry table points to. Main thread only.
#include "exit_codes.h"
#include "ports/desktop_notifier.h"
#include "ports/screen_source.h"
#include "print_command.h"
#include "raster/raster.h"

#include <ostream>

namespace r57::cli {

// The live grab of the projector screen through the program's monitor list
// and screen grab; the caller owns it.
ports::ScreenSource *newDisplayGrab(int monitor);

// `picture` on one landscape page through the program's print code: the
// exit status, and the reason on `err` when nothing was printed.
ExitCode printPicture(const image::Raster &picture, const PrintCommandOptions &options,
                      std::ostream &err);

// The notification on the session bus, waited for (the process may end
// right after).
void notifyDesktop(ports::NotificationKind kind, const std::string &summary,
                   const std::string &body);

// The clipboard held as the entry table says.
int holdClipboard(const std::string &png, const std::string &savedFile);

} // namespace r57::cli
