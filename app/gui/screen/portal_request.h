#pragma once
// The object path the desktop portal gives a request made with `token` on
// `bus`: known before the call, so that its Response signal can be listened
// for first and cannot come before anyone listens. Any portal interface.
#include <QDBusConnection>
#include <QString>

namespace r57::image {

QString portalRequestPath(const QDBusConnection &bus, const QString &token);

} // namespace r57::image
