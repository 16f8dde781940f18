/*
 * Lets a second start hand an open request or a command to the running program over a local
 * socket. The listener reads one tab-separated line per connection, passes it to the open or
 * command callback, writes one answer line and disconnects. The client side writes its line, waits
 * for that answer and turns it into an exit code and a message. Both sides use the same word table
 * and separator. m_busy turns away a second open that arrives while the first one's waits run the
 * event loop.
 */
#include "shell/open_scan_handoff.h"

#include "platform/system/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace r57::shell {
namespace {

// One line each way. A scan: "open", the scan and the screenshot (empty:
// the live screen), tab-separated; the answer is the open's result. A
// command: its word; the answer is 0, or 1, a tab and why not.
constexpr char kSeparator = '\t';
constexpr char kOpenWord[] = "open";
// How long a second start waits for the running program to accept the connection before it says
// that no request is taken.
constexpr int kConnectMs = 2000;
// Composing a board scan takes seconds; a question about an unsaved image
// waits for the user.
constexpr int kAnswerMs = 10 * 60 * 1000;
// A command is only taken or turned away, never waited for.
constexpr int kCommandAnswerMs = 10 * 1000;
// The answer to an open that was not attempted, either because another open is in progress or
// because the board field is missing or empty. The client turns it into its busy message.
constexpr int kBusy = -100;

// Paths travel as their native narrow string, and the listener rebuilds them with toStdString.
QByteArray encode(const std::filesystem::path &path) {
    return QByteArray::fromStdString(path.string());
}

struct CommandWord {
    ProgramCommand command = ProgramCommand::Capture;
    const char *word = "";
    const char *done = ""; // what a refusal says was not done
};
constexpr CommandWord kCommandWords[] = {
    {ProgramCommand::Capture, "capture", "did not capture"},
    {ProgramCommand::Feed, "feed", "did not feed the sheet"},
    {ProgramCommand::ShowSettings, "settings", "did not open its settings"},
    {ProgramCommand::Quit, "quit", "did not close"},
};

// A command missing from the table falls back to the first entry.
const CommandWord &wordOf(ProgramCommand command) {
    for (const CommandWord &entry : kCommandWords) {
        if (entry.command == command)
            return entry;
    }
    return kCommandWords[0];
}

// Only an exact byte match with a command word counts. Anything else, including the open word,
// gives nothing.
std::optional<ProgramCommand> commandOf(const QByteArray &word) {
    for (const CommandWord &entry : kCommandWords) {
        if (word == entry.word)
            return entry.command;
    }
    return std::nullopt;
}

// A connected socket's answer line, or nothing after `waitMs`.
std::optional<QByteArray> answerLine(QLocalSocket &server, int waitMs) {
    // Loops because a line may arrive in pieces. Each wait may last up to waitMs, so the whole
    // wait can be longer while bytes keep arriving.
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(waitMs))
            return std::nullopt;
    }
    // Trimming drops the trailing newline, so an answer of "0\n" compares equal to "0".
    return server.readLine().trimmed();
}

} // namespace

std::filesystem::path openScanSocketPath() {
    return platform::notificationSocketPath("DARO R-57 Software open");
}

OpenScanListener::OpenScanListener(std::filesystem::path socket, Open open, Command command)
    : m_server(new QLocalServer(this)), m_open(std::move(open)), m_command(std::move(command)) {
    const QString name = QString::fromStdString(socket.string());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a program that crashed would block the name; the
    // single-instance lock says nobody else is serving it.
    QLocalServer::removeServer(name);
    // Whether listening succeeded is read later through listening().
    m_server->listen(name);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Takes every client queued before the signal was handled. Each client deletes itself
        // after it disconnects, and serve runs on every readyRead.
        while (QLocalSocket *client = m_server->nextPendingConnection()) {
            connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            connect(client, &QLocalSocket::readyRead, this, [this, client] { serve(client); });
        }
    });
}

OpenScanListener::~OpenScanListener() {
    m_server->close();
}

bool OpenScanListener::listening() const {
    return m_server->isListening();
}

void OpenScanListener::serve(QLocalSocket *client) {
    // A partial line is left in the socket until a later readyRead completes it.
    if (!client->canReadLine()) {
        return;
    }
    const QList<QByteArray> fields = client->readLine().trimmed().split(kSeparator);
    QByteArray answer;
    if (fields[0] == kOpenWord) {
        int result = kBusy;
        // A request while one is being opened (its waits run the event loop)
        // is turned away rather than opened over it.
        if (!m_busy && fields.size() > 1 && !fields[1].isEmpty()) {
            m_busy = true;
            OpenScanRequest request;
            request.board = fields[1].toStdString();
            if (fields.size() > 2) {
                request.screenshot = fields[2].toStdString();
            }
            result = m_open(request);
            // Cleared only after the callback returns, so a nested serve during the callback's
            // event-loop waits still finds it set.
            m_busy = false;
        }
        answer = QByteArray::number(result);
    } else if (const std::optional<ProgramCommand> command = commandOf(fields[0]);
               command && m_command) {
        const std::optional<std::string> refused = m_command(*command);
        // Newlines in the reason become spaces so that the answer stays a single line.
        answer = refused ? "1" + QByteArray(1, kSeparator) +
                               QByteArray::fromStdString(*refused).replace('\n', ' ')
                         : QByteArray("0");
    } else {
        answer = "1" + QByteArray(1, kSeparator) + "this request is not known";
    }
    client->write(answer + '\n');
    client->flush();
    // One request per connection: the listener closes it after answering.
    client->disconnectFromServer();
}

HandoffResult handOpenScanOver(const std::filesystem::path &socket,
                               const OpenScanRequest &request) {
    HandoffResult result;
    const std::string board = request.board.string();
    QLocalSocket server;
    server.connectToServer(QString::fromStdString(socket.string()));
    if (!server.waitForConnected(kConnectMs)) {
        result.message = "r57software already runs and takes no file from another start, so " +
                         board +
                         " was not opened; open it from the running program's session "
                         "or end it first\n";
        return result;
    }
    QByteArray line = kOpenWord;
    line += kSeparator;
    // Paths are made absolute here, against this start's current folder, before they go to the
    // running program. The second separator is always written, so an empty third field means the
    // live screen.
    line += encode(std::filesystem::absolute(request.board));
    line += kSeparator;
    if (!request.screenshot.empty()) {
        line += encode(std::filesystem::absolute(request.screenshot));
    }
    line += '\n';
    server.write(line);
    server.flush();
    const std::optional<QByteArray> answer = answerLine(server, kAnswerMs);
    if (!answer) {
        result.message = "the running r57software did not answer about " + board + "\n";
        return result;
    }
    bool number = false;
    // An answer that is not a number, or a number other than 0 or kBusy, is reported as a failure
    // that points to the running program's standard error.
    const int opened = answer->toInt(&number);
    if (number && opened == 0) {
        result.exitCode = 0;
    } else if (number && opened == kBusy) {
        result.message =
            "the running r57software is opening another file; " + board + " was not opened\n";
    } else {
        result.message =
            "the running r57software could not show " + board + " (its standard error says why)\n";
    }
    return result;
}

// Uses the same exchange with only the command word. Any answer other than "0" is a refusal, and
// its reason follows the first tab.
HandoffResult handCommandOver(const std::filesystem::path &socket, ProgramCommand command) {
    const CommandWord &word = wordOf(command);
    HandoffResult result;
    QLocalSocket server;
    server.connectToServer(QString::fromStdString(socket.string()));
    if (!server.waitForConnected(kConnectMs)) {
        result.message = std::string("r57software already runs but takes no request from "
                                     "another start (it may still be starting), so it ") +
                         word.done + "; try again in a moment\n";
        return result;
    }
    server.write(QByteArray(word.word) + '\n');
    server.flush();
    const std::optional<QByteArray> answer = answerLine(server, kCommandAnswerMs);
    if (!answer) {
        result.message = std::string("the running r57software did not answer, so it may not "
                                     "have taken the request\n");
        return result;
    }
    if (*answer == "0") {
        result.exitCode = 0;
        return result;
    }
    const qsizetype tab = answer->indexOf(kSeparator);
    const std::string why =
        tab < 0 ? std::string("it gave no reason") : answer->mid(tab + 1).toStdString();
    result.message = std::string("the running r57software ") + word.done + ": " + why + "\n";
    return result;
}

} // namespace r57::shell
