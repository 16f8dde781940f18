#pragma once
// Desktop notifications through the freedesktop notification service on the
// session bus. Without a bus or a service nothing is shown and nothing
// fails. Thread of its QCoreApplication (or of the caller, without one).
#include "ports/desktop_notifier.h"

#include <QString>

namespace r57::desktop {

class BusNotifier final : public ports::DesktopNotifier {
public:
    // How long notify() waits for the service's reply: not at all (the
    // program, whose event loop goes on), or until it answered (a process
    // that ends soon after, whose message would otherwise be lost).
    enum class Delivery { Queued, Awaited };

    // `busAddress` empty: the session bus.
    explicit BusNotifier(Delivery delivery, QString busAddress = {});

    void notify(ports::NotificationKind kind, const std::string &summary,
                const std::string &body) override;

    // The service's id of the last notification shown (Awaited only); 0
    // when none was.
    unsigned lastId() const { return m_lastId; }

private:
    Delivery m_delivery;
    QString m_busAddress;
    unsigned m_lastId = 0;
};

} // namespace r57::desktop
