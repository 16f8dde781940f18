#pragma once
// A shortcut that works in every program of a Wayland session, through the
// desktop portal's GlobalShortcuts interface: a session is made, the
// capture shortcut is bound in it with the keys the user chose as the
// preferred trigger (the desktop may ask the user, or choose others), and
// the portal's Activated signal then runs it. Everything is asynchronous;
// the state says how far it got. GUI thread only.
#include "gui/desktop/shortcut_keys.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

#include <functional>

namespace r57::desktop {

class PortalShortcut : public QObject {
    Q_OBJECT
public:
    enum class State { Off, Binding, Bound, Refused };

    // `pressed` runs on each activation; `changed` after each change of state.
    PortalShortcut(QDBusConnection bus, std::function<void()> pressed,
                   std::function<void()> changed);
    ~PortalShortcut() override;

    // Whether the desktop's portal has the interface (asks the bus, briefly).
    static bool offered(const QDBusConnection &bus);

    // Starts binding `keys` (a session made first when there is none).
    void bind(const ShortcutKeys &keys, const QString &description);
    // Closes the session: the desktop forgets the binding.
    void release();

    State state() const { return m_state; }
    // Bound: the desktop's words for the trigger it gave ("Ctrl+Alt+S"),
    // possibly empty. Refused: why.
    const QString &detail() const { return m_detail; }

private slots:
    void onSessionCreated(uint response, const QVariantMap &results);
    void onBound(uint response, const QVariantMap &results);
    void onActivated(const QDBusMessage &message);

private:
    // Calls `method` with a fresh handle token added to the last argument
    // (the options), and sends the request's Response to `slot`.
    void request(const QString &method, QList<QVariant> arguments, const char *slot);
    void sendBinding();
    void setState(State state, QString detail);

    QDBusConnection m_bus;
    std::function<void()> m_pressed;
    std::function<void()> m_changed;
    QString m_session;
    QString m_requestPath;
    const char *m_requestSlot = nullptr;
    ShortcutKeys m_keys;
    QString m_description;
    State m_state = State::Off;
    QString m_detail;
    int m_tokens = 0;
};

} // namespace r57::desktop
