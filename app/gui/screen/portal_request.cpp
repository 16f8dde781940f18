#include "gui/screen/portal_request.h"

namespace r57::image {

// Builds the path from the connection's unique name. For example, ":1.42" with token "t" gives
// ".../request/1_42/t".
QString portalRequestPath(const QDBusConnection &bus, const QString &token) {
    QString sender = bus.baseService();
    if (sender.startsWith(QLatin1Char(':')))
        sender.remove(0, 1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace r57::image
