/*
 * Interprets the portal's screenshot reply and turns statuses into words for a terminal.
 * portalReplyFile accepts only response 0 with a uri that names an absolute local path. Any other
 * unusable answer gets the default NoFile status.
 */
#include "portal_reply.h"

#include <QUrl>

namespace r57::image {

PortalFile portalReplyFile(uint response, const QVariantMap &results) {
    if (response != 0) {
        // Any non-zero response, including the user's cancel, is Refused and carries no path.
        return {PortalStatus::Refused, {}};
    }
    const QUrl uri(results.value(QStringLiteral("uri")).toString());
    // A file on another host is no answer from this desktop.
    if (!uri.isValid() || !uri.isLocalFile() || !uri.host().isEmpty()) {
        // A missing "uri" gives an empty URL, which is invalid and so becomes NoFile.
        return {};
    }
    const QString path = uri.toLocalFile();
    // A decoded NUL would cut the name short where the file is opened.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(u'\0'))) {
        return {};
    }
    return {PortalStatus::Done, path};
}

QString portalFailureText(PortalStatus status, const QString &detail) {
    QString text;
    switch (status) {
    case PortalStatus::Done:
        return {};
    case PortalStatus::NoPortal:
        text = QStringLiteral("no desktop portal offers a screenshot on the session bus");
        break;
    case PortalStatus::Refused:
        text = QStringLiteral("the desktop portal refused the screenshot");
        break;
    case PortalStatus::TimedOut:
        text = QStringLiteral("the desktop portal did not answer in time");
        break;
    case PortalStatus::NoFile:
        text = QStringLiteral("the desktop portal's answer named no local file");
        break;
    case PortalStatus::Unloadable:
        text = QStringLiteral("the desktop portal's file is not a readable picture");
        break;
    }
    // Done has already returned, so the detail is only ever added to a failure message.
    if (!detail.isEmpty()) {
        text += QStringLiteral(" (%1)").arg(detail);
    }
    return text;
}

QString portalRefusalDetail(uint response) {
    if (response == 1) {
        return QStringLiteral("cancelled");
    }
    // For example, response 2 gives "response 2: denied, or the portal's backend failed".
    return QStringLiteral("response %1: denied, or the portal's backend failed").arg(response);
}

} // namespace r57::image
