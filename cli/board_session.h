#pragma once
// What every board command shares: its options (--board, --port,
// --password, --json, --trace), the address and port checks of the
// program, the presence test, status queries and the password lock.
// Main thread only; library calls block it for their exchange.
#include "capture/connection_rules.h"
#include "command_output.h"
#include "config/ini_settings.h"
#include "exit_codes.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace r57::cli {

struct BoardOptions {
    std::string board;
    int port = capture::DefaultBoardPort;
    std::string password; // decimal text, empty: none (0)
    bool json = false;
    bool trace = false;
};

// Adds the shared options to a board subcommand.
void addBoardOptions(CLI::App &command, BoardOptions &options, bool takesPassword);

struct BoardStatusValues {
    int state = 0;
    int detail = 0;
    int flag6 = 0;
    int flag7 = 0;
    int progress = 0;
    bool wantsPassword() const { return state == 2 && detail == 1; }
    bool failed() const { return state == 2 && detail == 2; }
};

class BoardSession {
public:
    BoardSession(const BoardOptions &options, const config::IniSettings &texts);

    const config::IniSettings &texts() const { return m_texts; }
    const CommandOutput &output() const { return m_output; }
    const char *address() const { return m_options.board.c_str(); }
    int port() const { return m_options.port; }
    int password() const { return m_password; }

    // Switches the library trace, checks address, port and password text,
    // and tests the board's presence. nullopt when all is well.
    std::optional<ExitCode> open();
    bool present() const;
    // nullopt when the board could not be reached.
    std::optional<BoardStatusValues> status() const;
    // When the board wants its password: the --password already failed, so
    // ask on a terminal until it is accepted, or fail. nullopt when unlocked.
    std::optional<ExitCode> unlock(const BoardStatusValues &first);

private:
    BoardOptions m_options;
    const config::IniSettings &m_texts;
    CommandOutput m_output;
    int m_password = 0;
};

} // namespace r57::cli
