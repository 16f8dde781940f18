#pragma once
// A notification service on a private session bus (a dbus-daemon of the
// test's own), answering on a thread of its own so that a caller that
// blocks for the reply gets it. Records every notification.
#include "child_process.h"

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <mutex>
#include <string>
#include <vector>

namespace r57::testing {

struct Notification {
    std::string application;
    std::string summary;
    std::string body;
    int urgency = -1;
    std::string desktopEntry;
};

class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<Notification> received() const;

public slots:
    uint Notify(const QString &application, uint replaces, const QString &icon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int timeout);

private:
    mutable std::mutex m_mutex;
    std::vector<Notification> m_received;
};

class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool ready() const { return m_ready; }
    const QString &address() const { return m_address; }
    // Serves org.freedesktop.Notifications from now on.
    bool startService();
    const NotificationRecorder &recorder() const { return m_recorder; }
    // Until `count` notifications arrived or five seconds passed.
    bool waitFor(std::size_t count) const;

private:
    TempFolder m_folder;
    BackgroundProgram m_daemon;
    QString m_address;
    bool m_ready = false;
    QThread m_thread;
    NotificationRecorder m_recorder;
};

} // namespace r57::testing
