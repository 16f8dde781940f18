#pragma once
// Listens for the Response signal of one desktop-portal request and ends a
// local event loop when it comes. GUI thread only.
#include <QDBusMessage>
#include <QEventLoop>
#include <QObject>
#include <QVariantMap>

namespace r57::image {

class PortalResponse : public QObject {
    Q_OBJECT
public:
    explicit PortalResponse(QEventLoop &loop) : m_loop(loop) {}

    bool answered() const { return m_answered; }
    // 0 success, 1 cancelled by the user, 2 refused otherwise.
    uint response() const { return m_response; }
    const QVariantMap &results() const { return m_results; }

public slots:
    // Response(u response, a{sv} results); the first answer counts.
    void onResponse(const QDBusMessage &message);

private:
    QEventLoop &m_loop;
    bool m_answered = false;
    uint m_response = 2;
    QVariantMap m_results;
};

} // namespace r57::image
