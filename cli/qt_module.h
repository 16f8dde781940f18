#pragma once
// The display grab, printing and the desktop's services need Qt, which costs every command its
// start-up when linked in: they live in a module of their own that r57cli
// loads only for the commands that grab or print. Both sides are built from
// this header. Main thread only.
#include "exit_codes.h"
#include "ports/desktop_notifier.h"
#include "ports/screen_source.h"
#include "print_command.h"
#include "raster/raster.h"

#include <cstddef>
#include <ostream>
#include <string>

namespace r57::cli {

struct QtModuleEntries {
    // The module's build: r57cli refuses a table of another size or version.
    std::size_t size;
    const char *version;
    // The grab of monitor `monitor` (0 the first), owned by the caller.
    ports::ScreenSource *(*newDisplayGrab)(int monitor);
    // `picture` on a printer, as runPrint promises; the failures said on `err`.
    ExitCode (*printPicture)(const image::Raster &picture, const PrintCommandOptions &options,
                             std::ostream &err);
    // A desktop notification, waited for; nothing when no service answers.
    void (*notify)(ports::NotificationKind kind, const std::string &summary,
                   const std::string &body);
    // Takes the clipboard with `png` (and `savedFile` as a URI when given),
    // says "ok" or why not on standard output, closes it, and serves the
    // clipboard until another program takes it: the exit status.
    int (*holdClipboard)(const std::string &png, const std::string &savedFile);
};

// The module's entries, loaded at the first call and kept to the end of the
// process; nullptr when the module cannot be had, with the message (the
// module's file and why) in `failure`.
const QtModuleEntries *loadQtModule(std::string &failure);

} // namespace r57::cli

// The module's one exported symbol.
extern "C" const r57::cli::QtModuleEntries *r57cli_qt_entries();
