#pragma once
// Each family of r57cli commands registers its subcommands here. A chosen
// subcommand names itself in the request; its options are the request's.
#include "command_line.h"

namespace CLI {
class App;
}

namespace r57::cli {

void addBoardCommands(CLI::App &app, CommandRequest &request);
void addImageCommands(CLI::App &app, CommandRequest &request, bool withPrint);

} // namespace r57::cli
