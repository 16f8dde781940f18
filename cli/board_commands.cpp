/*
 * Registers the board subcommands of the command-line parser. Each subcommand binds its options
 * into fields of one shared CommandRequest, and its callback records which Command was chosen, so
 * the caller can dispatch once parsing is done. The query subcommands go through one helper that
 * adds the common board options, while feed and capture get their own option sets.
 */
#include "commands.h"

#include <CLI/CLI.hpp>

namespace r57::cli {

namespace {

// Builds one query subcommand. The callback captures request by reference, so the CommandRequest
// must outlive parsing, and it captures command by value. takesPassword decides whether --password
// is offered; model and show-password go without it.
void addQuery(CLI::App &app, CommandRequest &request, const char *name, const char *help,
              bool takesPassword, Command command) {
    CLI::App *sub = app.add_subcommand(name, help);
    addBoardOptions(*sub, request.board, takesPassword);
    sub->callback([&request, command] { request.command = command; });
}

} // namespace

void addBoardCommands(CLI::App &app, CommandRequest &request) {
    CLI::App *boards = app.add_subcommand("boards", "List the boards that answer on the LAN");
    boards->add_flag("--json", request.list.json, "Print the result as one JSON object");
    boards->add_flag("--trace", request.list.trace, "Show the board library's trace on stdout");
    boards->callback([&request] { request.command = Command::Boards; });

    addQuery(app, request, "status", "Show the board's state, detail and progress", true,
             Command::Status);
    addQuery(app, request, "info", "Show the board's information values 1 to 4", true,
             Command::Info);
    addQuery(app, request, "model", "Show the board's model name", false, Command::Model);
    addQuery(app, request, "cancel", "Tell the board to cancel its running job", true,
             Command::Cancel);
    addQuery(app, request, "show-password", "Make the board show its password on its display",
             false, Command::ShowPassword);

    CLI::App *feed = app.add_subcommand(
        "feed", "Scroll the board's sheet (over the LAN: and wait until the board is idle)");
    addConnectionOptions(*feed, request.feed.connection);
    feed->callback([&request] { request.command = Command::Feed; });

    CLI::App *capture = app.add_subcommand(
        "capture", "Have the board scan its sheet, lay the projector screenshot under the "
                   "handwriting and write the composed image");
    addCaptureOptions(*capture, request.capture);
    capture->callback([&request] { request.command = Command::Capture; });
}

} // namespace r57::cli
