#include "portal_response.h"

#include <QDBusArgument>

namespace r57::image {

void PortalResponse::onResponse(const QDBusMessage &message) {
    const QList<QVariant> args = message.arguments();
    // A message with too few arguments is ignored without being marked as an answer, so the loop
    // keeps waiting.
    if (m_answered || args.size() < 2) {
        return;
    }
    m_answered = true;
    m_response = args.at(0).toUInt();
    const QVariant &results = args.at(1);
    // The results dictionary may arrive still marshalled as a QDBusArgument, and then needs
    // qdbus_cast to become a QVariantMap.
    if (results.canConvert<QDBusArgument>()) {
        m_results = qdbus_cast<QVariantMap>(results.value<QDBusArgument>());
    } else {
        m_results = results.toMap();
    }
    m_loop.quit();
}

} // namespace r57::image
