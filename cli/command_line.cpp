#include "command_line.h"

#include "commands.h"

#include <CLI/CLI.hpp>

namespace r57::cli {

ParsedCommandLine parseCommandLine(int argc, const char *const *argv, bool withPrint,
                                   std::ostream &out, std::ostream &err) {
    CLI::App app{"r57cli: drive a capture whiteboard and compose its images from a terminal"};
    app.require_subcommand(1);
    app.set_version_flag("--version", R57_VERSION_TEXT);
    CommandRequest request;
    addBoardCommands(app, request);
    addImageCommands(app, request, withPrint);
    ParsedCommandLine parsed;
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        parsed.exit = app.exit(e, out, err) == 0 ? ExitCode::Ok : ExitCode::Usage;
        return parsed;
    }
    parsed.request = std::move(request);
    return parsed;
}

} // namespace r57::cli
