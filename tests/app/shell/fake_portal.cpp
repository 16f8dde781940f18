// A stand-in for the desktop portal's Screenshot interface on a private bus.
// Each Screenshot call is written to the log file (one line: parent window,
// then the options as key=value), answered with the request's path, and
// followed by the request's Response signal: with --response 0 the source
// picture is copied to --out and its file:// URI is sent; --silent sends no
// Response at all. Prints "ready" once it owns the portal's name.
// Usage: fake_portal --source PNG --out PATH --log PATH [--response N] [--silent]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QTextStream>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <cstdio>

namespace {

struct Config {
    QString source;
    QString out;
    QString log;
    uint response = 0;
    bool silent = false;
};

class FakeScreenshot : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")
public:
    explicit FakeScreenshot(Config config) : m_config(std::move(config)) {}

public slots:
    QDBusObjectPath Screenshot(const QString &parentWindow, const QVariantMap &options,
                               const QDBusMessage &message) {
        QFile log(m_config.log);
        if (log.open(QIODevice::Append | QIODevice::Text)) {
            QTextStream line(&log);
            line << "parent=" << parentWindow;
            for (auto it = options.begin(); it != options.end(); ++it) {
                line << ' ' << it.key() << '=' << it.value().toString();
            }
            line << '\n';
        }
        QString sender = message.service().mid(1);
        sender.replace(QLatin1Char('.'), QLatin1Char('_'));
        const QString path =
            QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                .arg(sender, options.value(QStringLiteral("handle_token")).toString());
        if (!m_config.silent) {
            // After the reply, as the real portal does.
            QTimer::singleShot(20, this, [this, path] { respond(path); });
        }
        return QDBusObjectPath(path);
    }

private:
    void respond(const QString &path) {
        QVariantMap results;
        if (m_config.response == 0) {
            QFile::remove(m_config.out);
            QFile::copy(m_config.source, m_config.out);
            results.insert(QStringLiteral("uri"), QUrl::fromLocalFile(m_config.out).toString());
        }
        QDBusMessage signal = QDBusMessage::createSignal(
            path, QStringLiteral("org.freedesktop.portal.Request"), QStringLiteral("Response"));
        signal << m_config.response << results;
        QDBusConnection::sessionBus().send(signal);
    }

    Config m_config;
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    Config config;
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        const QString next = i + 1 < args.size() ? args.at(i + 1) : QString();
        if (a == QLatin1String("--silent")) {
            config.silent = true;
            continue;
        }
        if (a == QLatin1String("--source")) {
            config.source = next;
        } else if (a == QLatin1String("--out")) {
            config.out = next;
        } else if (a == QLatin1String("--log")) {
            config.log = next;
        } else if (a == QLatin1String("--response")) {
            config.response = next.toUInt();
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(a));
            return 2;
        }
        ++i;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeScreenshot screenshot(config);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &screenshot,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "cannot serve the portal: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

#include "fake_portal.moc"
