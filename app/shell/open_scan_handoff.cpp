#include "shell/open_scan_handoff.h"

#include "platform/system/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace r57::shell {
namespace {

// One line each way: the scan and the screenshot (empty: the live screen),
// tab-separated; the answer is the open's result.
constexpr char kSeparator = '\t';
constexpr int kConnectMs = 2000;
// Composing a board scan takes seconds; a question about an unsaved image
// waits for the user.
constexpr int kAnswerMs = 10 * 60 * 1000;
constexpr int kBusy = -100;

QByteArray encode(const std::filesystem::path &path) {
    return QByteArray::fromStdString(path.string());
}

} // namespace

std::filesystem::path openScanSocketPath() {
    return platform::notificationSocketPath("DARO R-57 Software open");
}

OpenScanListener::OpenScanListener(std::filesystem::path socket, Open open)
    : m_server(new QLocalServer(this)), m_open(std::move(open)) {
    const QString name = QString::fromStdString(socket.string());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket file left by a program that crashed would block the name; the
    // single-instance lock says nobody else is serving it.
    QLocalServer::removeServer(name);
    m_server->listen(name);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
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
    if (!client->canReadLine()) {
        return;
    }
    const QList<QByteArray> fields = client->readLine().trimmed().split(kSeparator);
    int result = kBusy;
    // A request while one is being opened (its waits run the event loop) is
    // turned away rather than opened over it.
    if (!m_busy && !fields.isEmpty() && !fields[0].isEmpty()) {
        m_busy = true;
        OpenScanRequest request;
        request.board = fields[0].toStdString();
        if (fields.size() > 1) {
            request.screenshot = fields[1].toStdString();
        }
        result = m_open(request);
        m_busy = false;
    }
    client->write(QByteArray::number(result) + '\n');
    client->flush();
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
    QByteArray line = encode(std::filesystem::absolute(request.board));
    line += kSeparator;
    if (!request.screenshot.empty()) {
        line += encode(std::filesystem::absolute(request.screenshot));
    }
    line += '\n';
    server.write(line);
    server.flush();
    while (!server.canReadLine()) {
        if (!server.waitForReadyRead(kAnswerMs)) {
            result.message = "the running r57software did not answer about " + board + "\n";
            return result;
        }
    }
    bool number = false;
    const int opened = server.readLine().trimmed().toInt(&number);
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

} // namespace r57::shell
