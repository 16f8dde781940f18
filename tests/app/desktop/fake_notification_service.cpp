/*
 * Runs a dbus-daemon of its own on a socket in a temporary folder and, once startService is
 * called, serves org.freedesktop.Notifications from a NotificationRecorder that answers on a
 * separate thread. The daemon starts in the PrivateSessionBus constructor, and ready() tells
 * whether its socket appeared. startService moves the recorder to that thread, connects under one
 * fixed connection name, exports the recorder's slots and claims the service name; the destructor
 * drops that connection and stops the thread. Notify runs on the service thread while received and
 * waitFor read from the test's thread, so the recorded list is shared under a mutex.
 */
#include "fake_notification_service.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>

#include <chrono>
#include <fstream>
#include <thread>

namespace r57::testing {

namespace {

const QString kConnectionName = QStringLiteral("fake-notification-service");

} // namespace

// Returns a copy taken under the lock, so the caller may keep reading it while Notify goes on
// appending on the service thread.
std::vector<Notification> NotificationRecorder::received() const {
    const std::lock_guard lock(m_mutex);
    return m_received;
}

// The unnamed parameters (replaces, icon, actions, timeout) are ignored. The id returned is the
// count recorded so far, so the first notification gets 1 and no notification gets 0.
uint NotificationRecorder::Notify(const QString &application, uint, const QString &,
                                  const QString &summary, const QString &body, const QStringList &,
                                  const QVariantMap &hints, int) {
    const std::lock_guard lock(m_mutex);
    m_received.push_back({application.toStdString(), summary.toStdString(), body.toStdString(),
                          hints.value(QStringLiteral("urgency"), -1).toInt(),
                          hints.value(QStringLiteral("desktop-entry")).toString().toStdString()});
    return static_cast<uint>(m_received.size());
}

PrivateSessionBus::PrivateSessionBus() {
    const std::filesystem::path socket = m_folder.path() / "bus";
    m_address = QStringLiteral("unix:path=") + QString::fromStdString(socket.string());
    // A session bus that starts no service: the machine's own (a portal, a
    // notification daemon) would answer in place of the test's.
    const std::filesystem::path config = m_folder.path() / "session.conf";
    // Listens only on the socket in the temporary folder and lets any client send, eavesdrop and
    // own any name, so a test can claim org.freedesktop.Notifications without a policy file.
    std::ofstream(config)
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig><type>session</type><listen>"
        << m_address.toStdString()
        << "</listen><policy context=\"default\"><allow send_destination=\"*\" "
           "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
           "</busconfig>\n";
    m_daemon.start({"/usr/bin/env", "dbus-daemon", "--config-file=" + config.string(), "--nofork",
                    "--nopidfile"},
                   m_folder.path() / "daemon.log");
    // Polls up to 500 times, 10 ms apart, about five seconds. The error_code overload keeps a
    // socket that does not exist yet from throwing.
    for (int i = 0; i < 500 && !m_ready; ++i) {
        std::error_code error;
        m_ready = std::filesystem::is_socket(socket, error);
        if (!m_ready)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

PrivateSessionBus::~PrivateSessionBus() {
    // connectToBus with a name still in use hands back that connection, so without this a later
    // test's startService would get the connection to this test's daemon.
    QDBusConnection::disconnectFromBus(kConnectionName);
    m_thread.quit();
    m_thread.wait();
}

bool PrivateSessionBus::startService() {
    // The thread starts and the recorder moves onto it before the connection exists, so every call
    // is answered there, even while the test's thread is blocked awaiting a reply.
    m_thread.start();
    m_recorder.moveToThread(&m_thread);
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, kConnectionName);
    return bus.isConnected() &&
           bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_recorder,
                              QDBusConnection::ExportAllSlots) &&
           bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

bool PrivateSessionBus::waitFor(std::size_t count) const {
    // Up to 500 rounds of 10 ms, about five seconds. Processing events on each round lets a queued
    // call made from the test's thread actually go out.
    for (int i = 0; i < 500; ++i) {
        if (m_recorder.received().size() >= count)
            return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace r57::testing
