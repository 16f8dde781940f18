#pragma once
// What a desktop session adds to r57cli: notifications, for work that ends
// with no terminal watching (a command bound to a key, say). Registered by
// whoever links them in (r57cli's Qt module has them); a build or a session
// without them goes on without. Main thread only.
#include "ports/desktop_notifier.h"

#include <functional>
#include <string>

namespace r57::cli {

using NotifyFunction = std::function<void(ports::NotificationKind kind, const std::string &summary,
                                          const std::string &body)>;

// Registers the notifications; an empty function removes them.
void setNotifyFunction(NotifyFunction notify);

// A session bus is there to reach: $DBUS_SESSION_BUS_ADDRESS, or the bus
// socket in $XDG_RUNTIME_DIR.
bool sessionBusAvailable();

// The registered notifications where a session bus is there; else nothing,
// without loading anything.
class SessionNotifier final : public ports::DesktopNotifier {
public:
    void notify(ports::NotificationKind kind, const std::string &summary,
                const std::string &body) override;
};

} // namespace r57::cli
