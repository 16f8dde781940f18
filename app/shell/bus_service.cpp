/*
 * Puts the program's commands on the session bus: publish() exports this object's slots and
 * signals at the path built from the application id, then takes the id as the bus name. Each slot
 * passes its command to ProgramCommands; a refusal goes back to the caller as a Busy error instead
 * of the usual empty reply. captureEnded() turns a capture's end into CaptureFinished or
 * CaptureFailed through reportCapture().
 */
#include "shell/bus_service.h"

#include "shell/capture_report.h"

#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QThread>

namespace r57::shell {

BusService::BusService(ProgramCommands &commands) : m_commands(commands) {
}

QString BusService::serviceName() {
    return QStringLiteral(R57_APP_ID);
}

QString BusService::objectPath() {
    // com.example.app -> /com/example/app
    return QLatin1Char('/') + serviceName().replace(QLatin1Char('.'), QLatin1Char('/'));
}

bool BusService::publish(QDBusConnection bus, QString &error) {
    if (!bus.isConnected()) {
        error = QStringLiteral("the session bus cannot be reached");
        return false;
    }
    if (!bus.registerObject(objectPath(), this,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals)) {
        error = QStringLiteral("%1 is taken on the session bus").arg(objectPath());
        return false;
    }
    // Not queued: a name that another program holds is not waited for.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(serviceName(), QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    // An invalid reply (the call itself failed) or any answer other than ServiceRegistered
    // unregisters the object again, so a failed publish leaves nothing on the bus; the error tells
    // a name held elsewhere apart from the bus's own message.
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(objectPath());
        error = reply.isValid() ? QStringLiteral("%1 is held by another program on the session bus")
                                      .arg(serviceName())
                                : reply.error().message();
        return false;
    }
    return true;
}

bool BusService::awaitRunningProgram(int limitMs) {
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QElapsedTimer waited;
    waited.start();
    // Polls every 100 ms and blocks the thread meanwhile; with limitMs 250 the name is checked at
    // about 0, 100, 200 and 300 ms before false is returned.
    while (!bus.interface()->isServiceRegistered(serviceName()).value()) {
        if (waited.elapsed() >= limitMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

void BusService::captureEnded(const CaptureEnding &ending) {
    const CaptureReport report = reportCapture(ending);
    const QString text = QString::fromStdString(report.text);
    if (report.composed)
        emit CaptureFinished(text);
    else
        emit CaptureFailed(text);
}

void BusService::ask(ProgramCommand command) {
    // The error reaches the bus caller through QDBusContext; without a refusal the slot returns
    // normally and the caller gets an empty reply.
    if (const std::optional<std::string> refused = m_commands.request(command))
        sendErrorReply(serviceName() + QStringLiteral(".Error.Busy"),
                       QString::fromStdString(*refused));
}

void BusService::Capture() {
    ask(ProgramCommand::Capture);
}

void BusService::Feed() {
    ask(ProgramCommand::Feed);
}

void BusService::ShowSettings() {
    ask(ProgramCommand::ShowSettings);
}

void BusService::Quit() {
    ask(ProgramCommand::Quit);
}

} // namespace r57::shell
