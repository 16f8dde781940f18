#pragma once
// `r57software --open BOARD.png`, `--capture` or `--feed` while the program
// already runs: the second start hands the request to the running one over a
// local socket in the session's runtime folder and reports what became of
// it. GUI thread only.
#include "shell/open_scan_request.h"
#include "shell/program_command.h"

#include <QObject>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLocalServer;
class QLocalSocket;

namespace r57::shell {

// Where the running program takes requests.
std::filesystem::path openScanSocketPath();

// The running program's side: each scan is opened with `open` (the result
// 0 means shown and composed) and each command handed to `command`, which
// answers at once (nothing: taken; else why not); the result is sent back.
class OpenScanListener : public QObject {
public:
    using Open = std::function<int(const OpenScanRequest &)>;
    using Command = std::function<std::optional<std::string>(ProgramCommand)>;
    OpenScanListener(std::filesystem::path socket, Open open, Command command = {});
    ~OpenScanListener() override;
    // False when the socket cannot be made (another start then cannot hand
    // over files and says so).
    bool listening() const;

private:
    void serve(QLocalSocket *client);

    QLocalServer *m_server;
    Open m_open;
    Command m_command;
    bool m_busy = false;
};

// What a second start reports: 0 the running program shows the scan (or
// took the command); anything else failed and `message` says why.
struct HandoffResult {
    int exitCode = 1;
    std::string message;
};

// The second start's side; needs a QCoreApplication. Relative paths are
// taken from the current folder.
HandoffResult handOpenScanOver(const std::filesystem::path &socket, const OpenScanRequest &request);
// --capture or --feed for the running program; the answer comes at once.
HandoffResult handCommandOver(const std::filesystem::path &socket, ProgramCommand command);

} // namespace r57::shell
