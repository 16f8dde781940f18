#include "portal_reply.h"

#include <QUrl>

namespace r57::image {

PortalFile portalReplyFile(uint response, const QVariantMap &results) {
    if (response != 0) {
        return {PortalStatus::Refused, {}};
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // A file on another host is no answer from this desktop.
    if (!uri.isValid() || !uri.isLocalFile() || !uri.host().isEmpty()) {
        return {};
    }
    const QString path = uri.toLocalFile();
    // A decoded NUL would cut the name short where the file is opened.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return {};
    }
    return {PortalStatus::Done, path};
}

} // namespace r57::image
