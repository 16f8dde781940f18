// The capture shortcut through the desktop portal's GlobalShortcuts, against
// a stand-in portal on a private session bus: the session and the binding
// with the chosen keys as the preferred trigger, the desktop's own trigger
// reported back, activations of our shortcut only, a refusal, and the
// session closed when let go.
#include "fake_notification_service.h"
#include "gui/desktop/portal_shortcut.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace r57::testing {

// One element of the (sa{sv}) list that BindShortcuts takes and answers with: an id and its
// properties. The operators below stream it, and SetUp registers it with D-Bus.
struct FakeShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace r57::testing

// Q_DECLARE_METATYPE has to appear at global scope, hence the namespace is closed around it.
Q_DECLARE_METATYPE(r57::testing::FakeShortcutEntry)

namespace r57::testing {

// Marshals as one D-Bus structure, the id followed by the map, in the same order that operator>>
// reads it back.
QDBusArgument &operator<<(QDBusArgument &argument, const FakeShortcutEntry &entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, FakeShortcutEntry &entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

// Answers on a thread of its own, so that the blocking question whether the
// interface is there gets its answer.
class FakeGlobalShortcuts : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.GlobalShortcuts")
    Q_PROPERTY(uint version READ version)
public:
    // Exported as the interface's version property, because servePortal also passes
    // ExportAllProperties.
    uint version() const { return 1; }

    // Guards the fields below. The portal thread writes them and the test's thread reads them.
    std::mutex mutex;
    // 0 sends the results along with the Response. Any other code sends an empty map instead. Set
    // it before servePortal.
    uint answer = 0; // the Response code to send
    QString sessionPath;
    QString preferredTrigger;
    QString description;
    QStringList closed;

public slots:
    // The session path is built from the caller's name and its session_handle_token. The
    // QDBusMessage parameter is filled in with the call itself. The reply is only the request
    // path, and the session handle comes later in the Response signal.
    QDBusObjectPath CreateSession(const QVariantMap &options, const QDBusMessage &message) {
        const std::lock_guard lock(mutex);
        sessionPath = QStringLiteral("/org/freedesktop/portal/desktop/session/%1/%2")
                          .arg(sender(message),
                               options.value(QStringLiteral("session_handle_token")).toString());
        QVariantMap results;
        results.insert(QStringLiteral("session_handle"), sessionPath);
        return respond(message, options, results);
    }

    // Binds only on the session that CreateSession made. For any other session it answers with an
    // empty list, though still with the code in answer. For each entry it keeps the last preferred
    // trigger and description, and reports back a fixed trigger description that the test expects
    // as the shortcut's detail.
    QDBusObjectPath BindShortcuts(const QDBusObjectPath &session,
                                  const QList<r57::testing::FakeShortcutEntry> &shortcuts,
                                  const QString &, const QVariantMap &options,
                                  const QDBusMessage &message) {
        const std::lock_guard lock(mutex);
        QList<FakeShortcutEntry> bound;
        if (session.path() == sessionPath) {
            for (const FakeShortcutEntry &entry : shortcuts) {
                preferredTrigger =
                    entry.properties.value(QStringLiteral("preferred_trigger")).toString();
                description = entry.properties.value(QStringLiteral("description")).toString();
                QVariantMap properties;
                properties.insert(QStringLiteral("description"), description);
                properties.insert(QStringLiteral("trigger_description"),
                                  QStringLiteral("Press Ctrl+Alt+S"));
                bound.append({entry.id, properties});
            }
        }
        QVariantMap results;
        results.insert(QStringLiteral("shortcuts"), QVariant::fromValue(bound));
        return respond(message, options, results);
    }

private:
    // Turns a unique bus name such as ":1.42" into "1_42" by dropping the leading colon and
    // replacing dots with underscores, the form used in the request and session paths.
    static QString sender(const QDBusMessage &message) {
        QString name = message.service().mid(1);
        name.replace(QLatin1Char('.'), QLatin1Char('_'));
        return name;
    }

    // Runs under the caller's lock. The code is copied now, so the delayed signal sends the answer
    // that was in force at the time of the call.
    QDBusObjectPath respond(const QDBusMessage &message, const QVariantMap &options,
                            const QVariantMap &results) {
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender(message), options.value(QStringLiteral("handle_token")).toString());
        const uint code = answer;
        // After the reply, as the real portal does.
        QTimer::singleShot(20, this, [path, code, results] {
            QDBusMessage signal = QDBusMessage::createSignal(
                path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
            signal << code << (code == 0 ? results : QVariantMap());
            QDBusConnection(QStringLiteral("fake-portal")).send(signal);
        });
        return QDBusObjectPath(path);
    }
};

// The session object: records that it was closed.
class FakeSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Session")
public:
    // Shares the portal's mutex and closed list, so the test can see a Close through the portal
    // alone.
    explicit FakeSession(FakeGlobalShortcuts &portal) : m_portal(portal) {}
public slots:
    // Records the object path the call was sent to, which is the session path under which the test
    // registered this object.
    void Close(const QDBusMessage &message) {
        const std::lock_guard lock(m_portal.mutex);
        m_portal.closed.append(message.path());
    }

private:
    FakeGlobalShortcuts &m_portal;
};

namespace {

// The application is made once per process, and its argc and argv outlive it as static variables.
QCoreApplication &application() {
    static int argc = 1;
    static char name[] = "portal-shortcut-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Up to 500 rounds of 10 ms, about five seconds. Processing events on each round delivers the
// client's replies and signals on the test's thread.
template <typename Condition> bool waitUntil(Condition condition) {
    for (int i = 0; i < 500; ++i) {
        if (condition())
            return true;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Lets what is still on its way arrive.
void settle() {
    // About 300 ms of processing events, so that an activation which should not count has had time
    // to be counted if it were.
    for (int i = 0; i < 30; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

class PortalShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        application();
        ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
        // Both the entry and the list of entries are registered so that QDBusArgument can marshal
        // the BindShortcuts arguments and results.
        qDBusRegisterMetaType<FakeShortcutEntry>();
        qDBusRegisterMetaType<QList<FakeShortcutEntry>>();
        client = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal-client"));
        ASSERT_TRUE(client.isConnected());
    }
    void TearDown() override {
        // Both named connections are dropped so that the next test connects afresh to its own
        // daemon rather than getting these back. Only then is the thread stopped.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        QDBusConnection::disconnectFromBus(QStringLiteral("portal-client"));
        thread.quit();
        thread.wait();
    }
    void servePortal() {
        // The objects move to the thread before the connection is made. This way offered(), which
        // blocks while asking whether the interface is there, still gets its answer. The session
        // object is registered later, at the path the portal hands out.
        thread.start();
        portal.moveToThread(&thread);
        session.moveToThread(&thread);
        QDBusConnection connection =
            QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-portal"));
        ASSERT_TRUE(connection.registerObject(
            QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties));
        ASSERT_TRUE(connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    }
    void activate(const QString &sessionPath, const QString &id) {
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.GlobalShortcuts"), QStringLiteral("Activated"));
        // An Activated signal carrying the session path, the shortcut id, a timestamp of 0 and
        // empty options, sent from the portal's own connection.
        signal << QVariant::fromValue(QDBusObjectPath(sessionPath)) << id
               << static_cast<qulonglong>(0) << QVariantMap();
        QDBusConnection(QStringLiteral("fake-portal")).send(signal);
    }
    desktop::ShortcutKeys keys() const {
        // std::get throws if the text is turned away with a reason.
        return std::get<desktop::ShortcutKeys>(desktop::shortcutKeys(QStringLiteral("Ctrl+Alt+S")));
    }

    PrivateSessionBus bus;
    QDBusConnection client{QString()};
    QThread thread;
    FakeGlobalShortcuts portal;
    FakeSession session{portal};
};

TEST_F(PortalShortcutTest, BindsTheChosenKeysAndCapturesOnOurActivationOnly) {
    // Nothing owns org.freedesktop.portal.Desktop yet.
    EXPECT_FALSE(desktop::PortalShortcut::offered(client)) << "no portal on the bus yet";
    servePortal();
    ASSERT_TRUE(desktop::PortalShortcut::offered(client));

    int presses = 0;
    desktop::PortalShortcut shortcut(
        client, [&presses] { ++presses; }, nullptr);
    shortcut.bind(keys(), QStringLiteral("Capture the board"));
    // bind returns at once in the Binding state. The outcome comes with the Response signals.
    EXPECT_EQ(shortcut.state(), desktop::PortalShortcut::State::Binding);
    ASSERT_TRUE(
        waitUntil([&] { return shortcut.state() != desktop::PortalShortcut::State::Binding; }));
    ASSERT_EQ(shortcut.state(), desktop::PortalShortcut::State::Bound)
        << shortcut.detail().toStdString();
    EXPECT_EQ(shortcut.detail().toStdString(), "Press Ctrl+Alt+S");
    QString sessionPath;
    {
        const std::lock_guard lock(portal.mutex);
        // The preferred trigger is the portal form of the keys, as the shortcut-keys test also
        // expects for Ctrl+Alt+S.
        EXPECT_EQ(portal.preferredTrigger.toStdString(), "CTRL+ALT+s");
        EXPECT_EQ(portal.description.toStdString(), "Capture the board");
        sessionPath = portal.sessionPath;
    }
    // Registers the session object at the path the portal made, so that the Close sent by release
    // reaches it.
    QDBusConnection(QStringLiteral("fake-portal"))
        .registerObject(sessionPath, &session, QDBusConnection::ExportAllSlots);

    // Three activations are sent: a wrong id on our session, our id on another session, and our id
    // on our session. Only the last should count.
    activate(sessionPath, QStringLiteral("other"));
    activate(QStringLiteral("/org/freedesktop/portal/desktop/session/x/other"),
             QStringLiteral("capture"));
    activate(sessionPath, QStringLiteral("capture"));
    ASSERT_TRUE(waitUntil([&] { return presses > 0; }));
    settle();
    EXPECT_EQ(presses, 1) << "another shortcut or another session's does not capture";

    shortcut.release();
    // The state is Off as soon as release returns. The Close arrives on the portal thread later,
    // hence the wait.
    EXPECT_EQ(shortcut.state(), desktop::PortalShortcut::State::Off);
    ASSERT_TRUE(waitUntil([&] {
        const std::lock_guard lock(portal.mutex);
        return !portal.closed.isEmpty();
    }));
    activate(sessionPath, QStringLiteral("capture"));
    settle();
    EXPECT_EQ(presses, 1) << "a released shortcut does not capture";
}

TEST_F(PortalShortcutTest, ARefusalIsTold) {
    // Code 2 makes the Responses carry an empty map. The callback fails the test if it is ever
    // called.
    portal.answer = 2;
    servePortal();
    desktop::PortalShortcut shortcut(
        client, [] { FAIL() << "nothing was bound"; }, nullptr);
    shortcut.bind(keys(), QStringLiteral("Capture the board"));
    ASSERT_TRUE(
        waitUntil([&] { return shortcut.state() != desktop::PortalShortcut::State::Binding; }));
    EXPECT_EQ(shortcut.state(), desktop::PortalShortcut::State::Refused);
    EXPECT_EQ(shortcut.detail().toStdString(), "the desktop refused it");
}

} // namespace
} // namespace r57::testing

#include "portal_shortcut_test.moc"
