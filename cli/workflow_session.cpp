/*
 * Adds the connection options shared by the board commands and builds the session they run in.
 * prepare must run before the workflow. It sets the board library's trace variable, checks the
 * password text and the folder for the received image, and fills the request's connection, where
 * each option left out falls back to the settings file. ports() then bundles the session's members
 * for the workflow.
 */
#include "workflow_session.h"

#include "platform/system/environment.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <map>

namespace r57::cli {

void addConnectionOptions(CLI::App &command, ConnectionOptions &options) {
    command
        .add_option("--connect", options.connect,
                    "auto: a board drive when one is there, else the LAN; usb; network "
                    "(default: ConnectMethod of the settings file, else auto)")
        ->check(CLI::IsMember({"auto", "usb", "network"}));
    command.add_option("--board", options.board,
                       "The board's IPv4 address (LAN; default: BoardIP of the settings file)");
    command.add_option("--port", options.port,
                       "Local TCP port of the exchanges, which the board connects back to "
                       "(default: EditPortNum of the settings file, else 60001)");
    command.add_option("--password", options.password,
                       "The board's password (decimal, up to nine digits)");
    command.add_flag("--json", options.json, "Print the result as one JSON object");
    command.add_flag("--trace", options.trace, "Show the board library's trace on stdout");
}

WorkflowSession::WorkflowSession(const config::IniSettings &t)
    : texts(t), ui(t), board(ui, values.ModelText) {
}

std::optional<ExitCode> WorkflowSession::prepare(const ConnectionOptions &options,
                                                 capture::CaptureRequest &request) {
    // Set before any library call and before any thread starts.
    platform::setEnvironment("BOARDLINK_TRACE", options.trace ? "1" : "0");
    const auto password = capture::passwordFromText(options.password);
    // Password text that cannot be read gives no value and a usage error, after two messages.
    if (!password) {
        ui.showMessage(texts.MsgPasswordNotFine);
        ui.showMessage("(--password takes up to nine decimal digits)");
        return ExitCode::Usage;
    }
    if (board.dataFolder().empty()) {
        ui.showMessage("r57cli: no temporary folder for the received image");
        return ExitCode::FileError;
    }
    using capture::ConnectionMode;
    static const std::map<std::string, ConnectionMode> modes{{"auto", ConnectionMode::Automatic},
                                                             {"usb", ConnectionMode::Usb},
                                                             {"network", ConnectionMode::Network}};
    const int savedMode = texts.ConnectMethod;
    capture::BoardConnection &c = request.connection.emplace();
    // Order of choice: the --connect name; else the saved ConnectMethod if it lies between
    // Automatic and Network as integers; else Automatic. Example: a saved value outside that range
    // gives Automatic.
    c.ConnectMode = !options.connect.empty() ? modes.at(options.connect)
                    : savedMode >= static_cast<int>(ConnectionMode::Automatic) &&
                            savedMode <= static_cast<int>(ConnectionMode::Network)
                        ? static_cast<ConnectionMode>(savedMode)
                        : ConnectionMode::Automatic;
    c.BoardAddress = options.board.empty() ? texts.BoardIP : options.board;
    // A given --port wins; otherwise EditPortNum from the settings file.
    c.BoardPort = options.port.value_or(texts.EditPortNum);
    c.BoardPassword = *password;
    return std::nullopt;
}

capture::WorkflowPorts WorkflowSession::ports() {
    // The entries follow WorkflowPorts' member order. notifier and clipboard are passed by
    // address, so the session must outlive whatever uses these ports.
    return {ui,     board.clock,        window,  board.lan, board.usb, texts,
            values, board.dataFolder(), nullptr, &notifier, &clipboard};
}

} // namespace r57::cli
