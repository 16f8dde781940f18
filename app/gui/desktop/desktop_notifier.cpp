#include "gui/desktop/desktop_notifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QStringList>
#include <QVariantMap>

namespace r57::desktop {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
// A missing service answers at once; a hung one must not hold a capture.
constexpr int kReplyTimeoutMs = 2000;

QDBusConnection connection(const QString &address) {
    if (address.isEmpty())
        return QDBusConnection::sessionBus();
    // A connection is found again by its name: one per address.
    return QDBusConnection::connectToBus(address, QStringLiteral("r57-notifications ") + address);
}

} // namespace

BusNotifier::BusNotifier(Delivery delivery, QString busAddress)
    : m_delivery(delivery), m_busAddress(std::move(busAddress)) {
}

void BusNotifier::notify(ports::NotificationKind kind, const std::string &summary,
                         const std::string &body) {
    QDBusConnection bus = connection(m_busAddress);
    if (!bus.isConnected())
        return;
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/Notifications"),
                                       kService, QStringLiteral("Notify"));
    QVariantMap hints;
    // 1 normal, 2 critical: a failure stays until the user sees it.
    hints.insert(QStringLiteral("urgency"),
                 QVariant::fromValue<uchar>(kind == ports::NotificationKind::Failed ? 2 : 1));
    // The desktop file's name gives the service the program's icon and name.
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(R57_APP_ID));
    const QString name = QCoreApplication::applicationName().isEmpty()
                             ? QStringLiteral("r57cli")
                             : QCoreApplication::applicationName();
    call << name << 0U << QStringLiteral(R57_APP_ID) << QString::fromStdString(summary)
         << QString::fromStdString(body) << QStringList() << hints << -1;
    // No service to start: a desktop without one shows nothing.
    call.setAutoStartService(false);
    if (m_delivery == Delivery::Queued) {
        bus.asyncCall(call, kReplyTimeoutMs);
        return;
    }
    const QDBusMessage reply = bus.call(call, QDBus::Block, kReplyTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty())
        m_lastId = reply.arguments().constFirst().toUInt();
}

} // namespace r57::desktop
