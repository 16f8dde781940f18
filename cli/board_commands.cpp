#include "board_queries.h"
#include "capture_command.h"
#include "commands.h"
#include "feed_command.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace r57::cli {

namespace {

// The system's own texts (the English defaults of the settings file).
const config::IniSettings &systemTexts() {
    static const config::IniSettings texts;
    return texts;
}

// Options live as long as the parser: the callbacks run inside parse().
struct BoardCommandOptions {
    ListOptions list;
    BoardOptions status, info, model, cancel, showPassword;
    FeedOptions feed;
    CaptureOptions capture;
};

void addQuery(CLI::App &app, CommandResult &result, const char *name, const char *help,
              BoardOptions &options, bool takesPassword,
              ExitCode (*run)(const BoardOptions &, const config::IniSettings &)) {
    CLI::App *command = app.add_subcommand(name, help);
    addBoardOptions(*command, options, takesPassword);
    command->callback([&result, &options, run] { result.code = run(options, systemTexts()); });
}

} // namespace

void addBoardCommands(CLI::App &app, CommandResult &result) {
    static BoardCommandOptions o;

    CLI::App *boards = app.add_subcommand("boards", "List the boards that answer on the LAN");
    boards->add_flag("--json", o.list.json, "Print the result as one JSON object");
    boards->add_flag("--trace", o.list.trace, "Show the board library's trace on stdout");
    boards->callback([&result] { result.code = runBoards(o.list, systemTexts()); });

    addQuery(app, result, "status", "Show the board's state, detail and progress", o.status, true,
             runStatus);
    addQuery(app, result, "info", "Show the board's information values 1 to 4", o.info, true,
             runInfo);
    addQuery(app, result, "model", "Show the board's model name", o.model, false, runModel);
    addQuery(app, result, "cancel", "Tell the board to cancel its running job", o.cancel, true,
             runCancel);
    addQuery(app, result, "show-password", "Make the board show its password on its display",
             o.showPassword, false, runShowPassword);

    CLI::App *feed = app.add_subcommand(
        "feed", "Scroll the board's sheet (over the LAN: and wait until the board is idle)");
    addConnectionOptions(*feed, o.feed.connection);
    feed->callback([&result] { result.code = runFeed(o.feed, systemTexts()); });

    CLI::App *capture = app.add_subcommand(
        "capture", "Have the board scan its sheet, lay the projector screenshot under the "
                   "handwriting and write the composed image");
    addCaptureOptions(*capture, o.capture);
    capture->callback([&result] { result.code = runCapture(o.capture, systemTexts()); });
}

} // namespace r57::cli
