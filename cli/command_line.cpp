/*
 * Builds the CLI11 parser for every r57cli command, fills one CommandRequest from argv, and turns
 * help, version and parse errors into an exit code instead of a request.
 */
#include "command_line.h"

#include "commands.h"
#include "config/ini_file_io.h"

#include <CLI/CLI.hpp>

namespace r57::cli {

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, bool withPrint,
                                   std::ostream &out, std::ostream &err) {
    CLI::App app{"r57cli: drive a capture whiteboard and compose its images from a terminal"};
    // Exactly one subcommand must be named; giving none is a usage error.
    app.require_subcommand(1);
    app.set_version_flag("--version", R57_VERSION_TEXT);
    CommandRequest request;
    app.add_option("--settings", request.settingsFile,
                   "The settings file to read (texts, smoothing kernels, mark colour, "
                   "connection) instead of the program's own, " +
                       std::string(config::kIniFileName) +
                       " in $XDG_DATA_HOME/DARO Glyphboard/R57_Software")
        ->check(CLI::ExistingFile);
    // Given before or after the command's name.
    app.fallthrough();
    addBoardCommands(app, request);
    addImageCommands(app, request, withPrint);
    addAlbumCommands(app, request.album, [&request] { request.command = Command::Album; });
    // Left out of the help: --copy starts it.
    CLI::App *hold = app.add_subcommand("hold-clipboard", "");
    hold->group("");
    hold->add_option("--file", request.clipboardFile);
    // The callback runs only when this subcommand was chosen, and that is how the request learns
    // its command.
    hold->callback([&request] { request.command = Command::HoldClipboard; });
    ParsedCommandLine parsed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        // CLI11 raises help and version as parse exceptions. app.exit prints them to out, or the
        // error to err, and returns 0 only for help and version, so those map to Ok with no
        // request.
        parsed.exit = app.exit(e, out, err) == 0 ? ExitCode::Ok : ExitCode::Usage;
        return parsed;
    }
    parsed.request = std::move(request);
    return parsed;
}

} // namespace r57::cli
