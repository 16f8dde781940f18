#pragma once
// Each family of r57cli commands registers its subcommands here. A command's
// callback stores its exit status in the shared result.
#include "exit_codes.h"

namespace CLI {
class App;
}

namespace r57::cli {

struct CommandResult {
    ExitCode code = ExitCode::Ok;
};

void addBoardCommands(CLI::App &app, CommandResult &result);
void addImageCommands(CLI::App &app, CommandResult &result);

} // namespace r57::cli
