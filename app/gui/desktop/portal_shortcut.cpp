/*
 * Binds a capture shortcut through the desktop portal's GlobalShortcuts interface, step by step
 * and without blocking. bind asks for CreateSession when there is no session; onSessionCreated
 * stores the handle and calls sendBinding; BindShortcuts's answer reaches onBound, which records
 * the trigger the desktop gave. Each step goes through request, which subscribes to the Response
 * of a known request path before it sends the call, and listens to only one request at a time.
 * After binding, Activated signals for this session and shortcut id run the pressed callback.
 * Every change of state goes through setState, which tells the owner.
 */
#include "gui/desktop/portal_shortcut.h"

#include "gui/screen/portal_request.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QDBusVariant>

namespace r57::desktop {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObject = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
// The one shortcut id this object binds, and the id it looks for in BindShortcuts' results and in
// Activated signals.
const QString kShortcutId = QStringLiteral("capture");

// One entry of BindShortcuts' a(sa{sv}).
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

} // namespace
} // namespace r57::desktop

// The declaration sits outside the namespace so that QVariant and qDBusRegisterMetaType can use
// the struct.
Q_DECLARE_METATYPE(r57::desktop::ShortcutEntry)

namespace r57::desktop {

namespace {

QDBusArgument &operator<<(QDBusArgument &argument, const ShortcutEntry &entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ShortcutEntry &entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

void registerTypes() {
    // The static local makes the registration run only once, however many objects are built.
    static const bool registered = [] {
        qDBusRegisterMetaType<ShortcutEntry>();
        qDBusRegisterMetaType<QList<ShortcutEntry>>();
        return true;
    }();
    (void)registered;
}

// The trigger the desktop reports for our shortcut in BindShortcuts' results.
QString boundTrigger(const QVariantMap &results) {
    const QVariant shortcuts = results.value(QStringLiteral("shortcuts"));
    if (!shortcuts.canConvert<QDBusArgument>())
        return {};
    QList<ShortcutEntry> entries;
    shortcuts.value<QDBusArgument>() >> entries;
    for (const ShortcutEntry &entry : entries) {
        if (entry.id == kShortcutId)
            return entry.properties.value(QStringLiteral("trigger_description")).toString();
    }
    return {};
}

QString refusal(uint response) {
    // A response of 1 reads as cancelled; any other non-zero value, such as 2, reads as refused.
    return response == 1 ? QStringLiteral("the request was cancelled")
                         : QStringLiteral("the desktop refused it");
}

} // namespace

PortalShortcut::PortalShortcut(QDBusConnection bus, std::function<void()> pressed,
                               std::function<void()> changed)
    : m_bus(std::move(bus)), m_pressed(std::move(pressed)), m_changed(std::move(changed)) {
    registerTypes();
    // The subscription lasts as long as the object does; onActivated drops the signals that do not
    // match.
    m_bus.connect(kService, kObject, kInterface, QStringLiteral("Activated"), this,
                  SLOT(onActivated(QDBusMessage)));
}

PortalShortcut::~PortalShortcut() {
    // The callback is cleared first, so the Off state set by release does not call back into an
    // owner that is being destroyed.
    m_changed = nullptr;
    release();
}

bool PortalShortcut::offered(const QDBusConnection &bus) {
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, kObject, QStringLiteral("org.freedesktop.DBus.Properties"),
        QStringLiteral("Get"));
    call << kInterface << QStringLiteral("version");
    // Without the interface the portal answers with an error; without a
    // portal the bus does (or starts one, which is worth the wait).
    const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void PortalShortcut::bind(const ShortcutKeys &keys, const QString &description) {
    m_keys = keys;
    m_description = description;
    setState(State::Binding, {});
    // An existing session is reused, so binding new keys only sends BindShortcuts again.
    if (m_session.isEmpty()) {
        QVariantMap options;
        options.insert(QStringLiteral("session_handle_token"),
                       QStringLiteral("r57_session_%1").arg(++m_tokens));
        request(QStringLiteral("CreateSession"), {options},
                SLOT(onSessionCreated(uint, QVariantMap)));
        return;
    }
    sendBinding();
}

void PortalShortcut::release() {
    // Dropping the pending Response subscription keeps a late answer from reaching
    // onSessionCreated or onBound.
    if (!m_requestPath.isEmpty()) {
        m_bus.disconnect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                         m_requestSlot);
        m_requestPath.clear();
    }
    if (!m_session.isEmpty()) {
        // Close is sent without waiting for an answer.
        m_bus.asyncCall(QDBusMessage::createMethodCall(
            kService, m_session, QStringLiteral("org.freedesktop.portal.Session"),
            QStringLiteral("Close")));
        m_session.clear();
    }
    // The guard keeps a second release, or a release of an object that never bound, from notifying
    // again.
    if (m_state != State::Off)
        setState(State::Off, {});
}

void PortalShortcut::request(const QString &method, QList<QVariant> arguments, const char *slot) {
    // The request's object path is known before the call, so its Response
    // cannot be missed (the portal may answer before our call returns).
    const QString token = QStringLiteral("r57_%1").arg(++m_tokens);
    // Only the latest request's Response is handled; the subscription for an earlier one is
    // dropped.
    if (!m_requestPath.isEmpty())
        m_bus.disconnect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this,
                         m_requestSlot);
    m_requestSlot = slot;
    m_requestPath = image::portalRequestPath(m_bus, token);
    m_bus.connect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this, slot);
    // The caller's last argument must be the options map; both callers pass a QVariantMap last,
    // and handle_token is added to it.
    QVariantMap options = arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kObject, kInterface, method);
    call.setArguments(arguments);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    // Only a failed call changes the state here; a successful call waits for the Response signal.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        if (w->isError())
            setState(State::Refused, w->error().message());
    });
}

void PortalShortcut::onSessionCreated(uint response, const QVariantMap &results) {
    if (response != 0) {
        setState(State::Refused, refusal(response));
        return;
    }
    // The portal documents the handle as a string; some portals send an
    // object path.
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    // A handle that can be read as an object path gives its path; otherwise its string value is
    // used.
    m_session = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                     : handle.toString();
    if (m_session.isEmpty()) {
        setState(State::Refused, QStringLiteral("the desktop made no session"));
        return;
    }
    sendBinding();
}

void PortalShortcut::sendBinding() {
    QVariantMap properties;
    properties.insert(QStringLiteral("description"), m_description);
    properties.insert(QStringLiteral("preferred_trigger"), m_keys.portalTrigger);
    const QList<ShortcutEntry> shortcuts{ShortcutEntry{kShortcutId, properties}};
    request(QStringLiteral("BindShortcuts"),
            {QVariant::fromValue(QDBusObjectPath(m_session)), QVariant::fromValue(shortcuts),
             QString(), QVariantMap()},
            SLOT(onBound(uint, QVariantMap)));
}

void PortalShortcut::onBound(uint response, const QVariantMap &results) {
    if (response != 0) {
        setState(State::Refused, refusal(response));
        return;
    }
    setState(State::Bound, boundTrigger(results));
}

void PortalShortcut::onActivated(const QDBusMessage &message) {
    const QList<QVariant> arguments = message.arguments();
    // Activations are ignored unless bound. The arguments used are the session handle first and
    // the shortcut id second.
    if (arguments.size() < 2 || m_state != State::Bound)
        return;
    const QVariant session = arguments.at(0);
    const QString path = session.canConvert<QDBusObjectPath>()
                             ? session.value<QDBusObjectPath>().path()
                             : session.toString();
    if (path == m_session && arguments.at(1).toString() == kShortcutId && m_pressed)
        m_pressed();
}

// The owner is told of every call, even one that repeats the current state.
void PortalShortcut::setState(State state, QString detail) {
    m_state = state;
    m_detail = std::move(detail);
    if (m_changed)
        m_changed();
}

} // namespace r57::desktop
