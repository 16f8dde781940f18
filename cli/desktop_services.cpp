/*
 * Keeps the registered notification callback in a function-local static and passes notifications
 * to it only when a session bus looks reachable.
 */
#include "desktop_services.h"

#include "platform/system/environment.h"

#include <filesystem>
#include <system_error>

namespace r57::cli {

namespace {

NotifyFunction &registered() {
    static NotifyFunction notify;
    return notify;
}

} // namespace

void setNotifyFunction(NotifyFunction notify) {
    registered() = std::move(notify);
}

bool sessionBusAvailable() {
    if (platform::isEnvironmentSet("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const std::string runtime = platform::environmentText("XDG_RUNTIME_DIR");
    std::error_code error;
    // The error_code overload reports a missing or unreadable socket as false instead of throwing;
    // an unset XDG_RUNTIME_DIR also gives false.
    return !runtime.empty() && std::filesystem::is_socket(runtime + "/bus", error);
}

void SessionNotifier::notify(ports::NotificationKind kind, const std::string &summary,
                             const std::string &body) {
    if (registered() && sessionBusAvailable())
        registered()(kind, summary, body);
}

} // namespace r57::cli
