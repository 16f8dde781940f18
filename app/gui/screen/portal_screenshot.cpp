/*
 * Takes a non-interactive screenshot of the whole desktop through the portal's Screenshot call. It
 * subscribes to the Response signal on the expected request path, makes the call, and moves the
 * subscription if the reply names another path. It then runs a local event loop until
 * PortalResponse quits it or a deadline timer fires. The answer is checked by portalReplyFile, and
 * the named file is read into a QImage and deleted. Every return after subscribing first
 * unsubscribes, so the waiter on the stack is not left connected.
 */
#include "portal_screenshot.h"

#include "gui/screen/portal_request.h"
#include "gui/screen/portal_response.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTimer>
#include <QVariantMap>

#include <algorithm>
#include <atomic>

namespace r57::image {

namespace {

constexpr QLatin1String PortalService("org.freedesktop.portal.Desktop");
constexpr QLatin1String PortalPath("/org/freedesktop/portal/desktop");
constexpr QLatin1String ScreenshotInterface("org.freedesktop.portal.Screenshot");
constexpr QLatin1String RequestInterface("org.freedesktop.portal.Request");

// The process id and a per-process counter keep tokens distinct between calls and between running
// copies. The counter is atomic so that concurrent callers cannot get the same value.
QString newHandleToken() {
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("r57shot%1_%2")
        .arg(QCoreApplication::applicationPid())
        .arg(counter.fetch_add(1) + 1);
}

bool listen(QDBusConnection &bus, const QString &path, PortalResponse &waiter) {
    return bus.connect(PortalService, path, RequestInterface, QStringLiteral("Response"), &waiter,
                       SLOT(onResponse(QDBusMessage)));
}

void unlisten(QDBusConnection &bus, const QString &path, PortalResponse &waiter) {
    bus.disconnect(PortalService, path, RequestInterface, QStringLiteral("Response"), &waiter,
                   SLOT(onResponse(QDBusMessage)));
}

PortalShot readAndRemove(const QString &path) {
    // A path that is not a file gives NoFile and is left alone. A file that exists is removed
    // after reading, even when it failed to load.
    if (!QFileInfo(path).isFile()) {
        return {PortalStatus::NoFile, {}, path};
    }
    QImageReader reader(path);
    QImage image = reader.read();
    QFile::remove(path);
    if (image.isNull()) {
        return {PortalStatus::Unloadable, {}, path + QStringLiteral(": ") + reader.errorString()};
    }
    return {PortalStatus::Done, std::move(image), {}};
}

} // namespace

PortalShot takePortalScreenshot(const QString &busName, std::chrono::milliseconds timeout) {
    QDBusConnection bus =
        busName.isEmpty() ? QDBusConnection::sessionBus() : QDBusConnection(busName);
    if (!bus.isConnected()) {
        return {PortalStatus::NoPortal, {}, QStringLiteral("no session bus")};
    }
    QEventLoop loop;
    PortalResponse waiter(loop);
    const QString token = newHandleToken();
    QString requestPath = portalRequestPath(bus, token);
    listen(bus, requestPath, waiter);

    QDBusMessage call = QDBusMessage::createMethodCall(
        PortalService, PortalPath, ScreenshotInterface, QStringLiteral("Screenshot"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("interactive"), false);
    options.insert(QStringLiteral("modal"), false);
    // The first argument is the parent window identifier, which is left empty here.
    call << QString() << options;
    // One deadline for the call and the answer.
    const qint64 allowed = std::clamp<qint64>(timeout.count(), 1, 600000);
    QElapsedTimer clock;
    clock.start();
    const QDBusMessage reply = bus.call(call, QDBus::BlockWithGui, static_cast<int>(allowed));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        unlisten(bus, requestPath, waiter);
        return {PortalStatus::NoPortal, {}, reply.errorMessage()};
    }
    // Older portals choose their own path; listen there instead.
    const QString given = qvariant_cast<QDBusObjectPath>(reply.arguments().at(0)).path();
    if (!given.isEmpty() && given != requestPath) {
        unlisten(bus, requestPath, waiter);
        requestPath = given;
        listen(bus, requestPath, waiter);
    }
    const qint64 left = allowed - clock.elapsed();
    // BlockWithGui processes events during the call, so the Response may already have arrived. The
    // loop runs only when it has not and time is left; for example, 30000 ms allowed minus 200 ms
    // already spent gives a 29800 ms timer.
    if (!waiter.answered() && left > 0) {
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(static_cast<int>(left));
        loop.exec();
    }
    unlisten(bus, requestPath, waiter);
    if (!waiter.answered()) {
        return {PortalStatus::TimedOut, {}, QStringLiteral("%1 ms").arg(allowed)};
    }
    const PortalFile file = portalReplyFile(waiter.response(), waiter.results());
    if (file.status == PortalStatus::Refused) {
        return {file.status, {}, portalRefusalDetail(waiter.response())};
    }
    if (file.status != PortalStatus::Done) {
        // Other failures report the raw uri text as their detail.
        return {file.status, {}, waiter.results().value(QStringLiteral("uri")).toString()};
    }
    return readAndRemove(file.path);
}

} // namespace r57::image
