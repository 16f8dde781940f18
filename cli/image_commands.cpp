#include "commands.h"

#include <CLI/CLI.hpp>

namespace r57::cli {

void addImageCommands(CLI::App & /*app*/, CommandResult & /*result*/) {}

} // namespace r57::cli
