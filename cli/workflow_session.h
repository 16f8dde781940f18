#pragma once
// What r57cli's capture and feed hand to the workflows: the terminal Ui,
// the system clock, the board library, the USB channel over the removable
// drives (and R57_SIMULATED_DRIVES), working values of their own and a
// private folder for the received LAN image. Main thread only.
#include "board_adapters/real_board_ports.h"
#include "capture/capture_request.h"
#include "capture/headless_main_window.h"
#include "capture/workflow_ports.h"
#include "clipboard_handoff.h"
#include "desktop_services.h"
#include "exit_codes.h"
#include "terminal_ui.h"

#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace r57::cli {

// What is not given comes from the settings file, as in the program.
struct ConnectionOptions {
    std::string connect;     // auto, usb or network; empty: ConnectMethod
    std::string board;       // empty: BoardIP
    std::optional<int> port; // EditPortNum
    std::string password;    // decimal text, empty: none (0)
    bool json = false;
    bool trace = false;
};

void addConnectionOptions(CLI::App &command, ConnectionOptions &options);

class WorkflowSession {
public:
    // `settings` gives the texts and the connection the options leave out.
    explicit WorkflowSession(const config::IniSettings &settings);
    WorkflowSession(const WorkflowSession &) = delete;
    WorkflowSession &operator=(const WorkflowSession &) = delete;

    // Checks the password text and fills the request's connection; nullopt
    // when all is well, else the exit status (the message is shown).
    std::optional<ExitCode> prepare(const ConnectionOptions &options,
                                    capture::CaptureRequest &request);
    capture::WorkflowPorts ports();

    const config::IniSettings &texts;
    TerminalUi ui;
    capture::HeadlessMainWindow window;
    capture::WorkingValues values;
    // The received LAN image lands in a private folder of this command's own.
    adapters::RealBoardPorts board;
    SessionNotifier notifier;
    DesktopClipboard clipboard;
};

} // namespace r57::cli
