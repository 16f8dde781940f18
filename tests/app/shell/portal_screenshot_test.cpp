// The projector screenshot through the desktop portal, against a fake portal
// on a private session bus (dbus-daemon started by the test).
#include "qt_app.h"

#include "gui/screen/grab_monitor.h"
#include "gui/screen/portal_screenshot.h"
#include "gui/screen/projector_capture.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <string_view>

namespace r57::image {
namespace {

using namespace std::chrono_literals;

// The name the private bus connection is registered under. The tests pass the same name to the
// code under test as the connection it should use, so the portal is looked up on the private bus
// and not the user's session bus.
constexpr QLatin1String BusName("r57-portal-test");

// Two monitors: 640 x 480 at the origin and 320 x 240 to its right.
MonitorTable twoMonitors() {
    MonitorTable table;
    // Each area is x, y, width, height and a primary flag. The desktop they cover is 960 x 480,
    // and index 1 is the right-hand monitor.
    fillMonitorTable(table, {{0, 0, 640, 480, true}, {640, 0, 320, 240, false}});
    return table;
}

// The desktop as a compositor at scale 2 pictures it: the first monitor red,
// the second blue with a green top-left and a yellow bottom-right pixel, the
// corner no monitor covers grey.
QImage desktopPicture() {
    // The picture is twice the 960 x 480 desktop. The first monitor becomes 1280 x 960, and the
    // second becomes 640 x 480 starting at x 1280. The 640 x 480 below the second monitor stays
    // grey.
    QImage image(1920, 960, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    QPainter painter(&image);
    painter.fillRect(0, 0, 1280, 960, QColor(255, 0, 0));
    painter.fillRect(1280, 0, 640, 480, QColor(0, 0, 255));
    painter.end();
    // These pixels are set after painter.end(), so no later fill covers them. They sit on the
    // second monitor's first and last pixel, which lets a crop that is off by one pixel show up as
    // blue or grey.
    image.setPixelColor(1280, 0, QColor(0, 255, 0));
    image.setPixelColor(1919, 479, QColor(255, 255, 0));
    return image;
}

class PortalScreenshot : public ::testing::Test {
protected:
    // Any missing piece (no dbus-daemon, an unwritable config, a daemon that prints nothing)
    // returns early with s_bus null or the connection absent. SetUp then skips every test instead
    // of failing.
    static void SetUpTestSuite() {
        testApp();
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            return;
        }
        // A bus of its own that starts no services: a portal installed on
        // the machine must not answer in place of the fake one.
        s_config = std::make_unique<QTemporaryDir>();
        const QString config = s_config->filePath(QStringLiteral("bus.conf"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            return;
        }
        // The config is a session-type bus listening on a unix socket. It has a policy that lets
        // any client send to and own any name, and it has no service directories, so nothing is
        // started on demand.
        file.write(
            "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
            "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>\n"
            "<auth>EXTERNAL</auth><policy context=\"default\">"
            "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
            "<allow own=\"*\"/>"
            "</policy></busconfig>\n");
        file.close();
        s_bus = std::make_unique<QProcess>();
        s_bus->start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                      QStringLiteral("--print-address")});
        // With --print-address the daemon writes its address as the first line of output. The test
        // waits for that line before reading, and gives up after 5 s in each step.
        if (!s_bus->waitForStarted(5000) || !s_bus->waitForReadyRead(5000)) {
            s_bus.reset();
            return;
        }
        s_address = QString::fromUtf8(s_bus->readLine()).trimmed();
        // The connection is opened once per suite under BusName and is later reached through
        // QDBusConnection(BusName).
        QDBusConnection::connectToBus(s_address, BusName);
    }

    static void TearDownTestSuite() {
        // The connection is dropped before the daemon is killed. The temporary config directory
        // goes last, after the process that reads it is gone.
        QDBusConnection::disconnectFromBus(BusName);
        if (s_bus) {
            s_bus->kill();
            s_bus->waitForFinished(5000);
            s_bus.reset();
        }
        s_config.reset();
    }

    void SetUp() override {
        // Both checks are needed: s_bus is null when the daemon failed to start, and the
        // connection can be absent even with a running daemon.
        if (!s_bus || !QDBusConnection(BusName).isConnected()) {
            GTEST_SKIP() << "no dbus-daemon for a private session bus";
        }
        ASSERT_TRUE(m_dir.isValid());
        m_source = m_dir.filePath(QStringLiteral("desktop.png"));
        m_out = m_dir.filePath(QStringLiteral("Screenshot.png"));
        m_log = m_dir.filePath(QStringLiteral("requests.log"));
        // The fake portal's --source points at this file, so each test starts from the two-monitor
        // picture unless it overwrites the file before starting the portal.
        ASSERT_TRUE(desktopPicture().save(m_source));
    }

    void TearDown() override { stopPortal(); }

    // Starts the fake portal with extra arguments and waits until it serves.
    void startPortal(const QStringList &extra) {
        m_portal = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), s_address);
        m_portal->setProcessEnvironment(env);
        m_portal->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_portal->start(QStringLiteral(R57_FAKE_PORTAL),
                        QStringList{QStringLiteral("--source"), m_source, QStringLiteral("--out"),
                                    m_out, QStringLiteral("--log"), m_log} +
                            extra);
        ASSERT_TRUE(m_portal->waitForStarted(5000));
        ASSERT_TRUE(m_portal->waitForReadyRead(10000));
        ASSERT_EQ(m_portal->readLine().trimmed(), "ready");
    }

    // Called from TearDown and at the end of each loop iteration that starts its own portal. After
    // killing the process it pumps events for up to 5 s while the desktop portal name is still
    // registered, because a new portal cannot own that name until then.
    void stopPortal() {
        if (m_portal) {
            m_portal->kill();
            m_portal->waitForFinished(5000);
            m_portal.reset();
        }
        // Until the bus has seen the name go, the next portal cannot take it.
        QDBusConnectionInterface *names = QDBusConnection(BusName).interface();
        QElapsedTimer clock;
        clock.start();
        while (names != nullptr &&
               names->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")) &&
               clock.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // The fake portal writes one line per request it received. A missing log reads as an empty
    // list, which is how "asks nothing" is checked.
    QStringList requests() const {
        QFile file(m_log);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return {};
        }
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Grab settings that go through the portal backend on the private connection. The 10 s default
    // is shortened by tests that expect a failure.
    static GrabSource portalSource(std::chrono::milliseconds timeout = 10s) {
        return {ScreenshotBackend::Portal, BusName, timeout};
    }

    // These three are static so one daemon serves every test in the suite. The per-test members
    // below are rebuilt for each test.
    static inline std::unique_ptr<QTemporaryDir> s_config;
    static inline std::unique_ptr<QProcess> s_bus;
    static inline QString s_address;
    QTemporaryDir m_dir;
    QString m_source;
    QString m_out;
    QString m_log;
    std::unique_ptr<QProcess> m_portal;
};

TEST_F(PortalScreenshot, NonInteractiveRequestCroppedToTheMonitorAndFileRemoved) {
    startPortal({});
    Raster shot;
    // Index 1 is the right-hand monitor, and 0 is the success result.
    ASSERT_EQ(GrabMonitor(twoMonitors(), 1, shot, portalSource()), 0);

    const QStringList asked = requests();
    ASSERT_EQ(asked.size(), 1);
    // The fake portal logs each option as name=value. The request must be non-interactive and
    // non-modal and carry the handle token r57shot.
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("parent= "))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral(" interactive=false"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral(" modal=false"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral(" handle_token=r57shot")))
        << asked[0].toStdString();

    // The second monitor at twice its size, nothing of its neighbours.
    ASSERT_EQ(shot.width(), 640);
    ASSERT_EQ(shot.height(), 480);
    EXPECT_EQ(shot.pixel(0, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(shot.pixel(639, 479), (Rgb{255, 255, 0}));
    EXPECT_EQ(shot.pixel(1, 0), (Rgb{0, 0, 255}));
    EXPECT_EQ(shot.pixel(638, 479), (Rgb{0, 0, 255}));
    // The fake portal writes its picture to m_out. After the grab reads it, the file must be
    // deleted.
    EXPECT_FALSE(QFile::exists(m_out)) << "the portal's file was left behind";

    // The first monitor from a second request.
    ASSERT_EQ(GrabMonitor(twoMonitors(), 0, shot, portalSource()), 0);
    EXPECT_EQ(shot.width(), 1280);
    EXPECT_EQ(shot.height(), 960);
    EXPECT_EQ(shot.pixel(1279, 959), (Rgb{255, 0, 0}));
    // Each grab sends its own request, so two grabs log two lines.
    EXPECT_EQ(requests().size(), 2);
    EXPECT_FALSE(QFile::exists(m_out));
}

TEST_F(PortalScreenshot, RefusalIsAFailureWithTheMessage) {
    // The fake portal answers with response code 1 and then 2. Both must come out as Refused, and
    // only 1 gives a detail starting with "cancelled".
    for (const char *response : {"1", "2"}) {
        startPortal({QStringLiteral("--response"), QString::fromLatin1(response)});
        const PortalShot refused = takePortalScreenshot(BusName, 10s);
        EXPECT_EQ(refused.status, PortalStatus::Refused) << response;
        // The user's cancel is told apart from a denial.
        EXPECT_EQ(refused.detail.startsWith(QStringLiteral("cancelled")),
                  std::string_view(response) == "1")
            << refused.detail.toStdString();
        std::string why;
        Raster none;
        // The overload with a reason string returns 1, and the reason is exactly portalFailureText
        // of the status and detail.
        EXPECT_EQ(GrabMonitor(twoMonitors(), 1, none, portalSource(), why), 1);
        EXPECT_EQ(why, portalFailureText(PortalStatus::Refused, refused.detail).toStdString());
        EXPECT_NE(why.find("refused the screenshot"), std::string::npos) << why;

        std::vector<std::string> messages;
        // Only the message and grab hooks are set. The failed grab must show the configured
        // failure text, not the portal's own words, and must leave the 2 x 2 shot unchanged.
        ProjectorCaptureHooks hooks;
        hooks.showMessage = [&messages](const std::string &m) { messages.push_back(m); };
        hooks.grabMonitor = [](int index, Raster &out) {
            return GrabMonitor(twoMonitors(), index, out, portalSource());
        };
        ProjectorCapture capture(hooks, {"not saved?", "Obtaining annotated image failed.", 0});
        Raster shot(2, 2, {9, 9, 9});
        EXPECT_FALSE(capture.CaptureProjectorDisplay(1, shot)) << response;
        EXPECT_EQ(messages, std::vector<std::string>{"Obtaining annotated image failed."});
        EXPECT_EQ(shot.width(), 2) << "screenshot touched";
        // The portal is stopped inside the loop so the next response code's portal can take the
        // desktop portal name.
        stopPortal();
    }
}

TEST_F(PortalScreenshot, UselessAnswersAreFailures) {
    struct Case {
        const char *name;
        QStringList args;
        // A null picture keeps whatever is already in m_source.
        QImage picture; // replaces the desktop picture when not null
        bool writeText; // the source is not an image at all
        PortalStatus status;
        // A substring that must appear in the reason GrabMonitor returns.
        const char *why; // in what the grab says of its failure
    };
    // A black picture of the same size parses as a valid image. Its status is still Done, and the
    // failure comes only from the grab rejecting an all-black result.
    QImage black(1920, 960, QImage::Format_RGB32);
    black.fill(Qt::black);
    const Case cases[] = {
        {"all black", {}, black, false, PortalStatus::Done, "all black"},
        {"not an image", {}, QImage(), true, PortalStatus::Unloadable, "not a readable picture"},
        {"no answer",
         {QStringLiteral("--silent")},
         QImage(),
         false,
         PortalStatus::TimedOut,
         "did not answer in time"},
    };
    for (const Case &c : cases) {
        // The source is rewritten before startPortal, since the portal reads it at --source.
        if (!c.picture.isNull()) {
            ASSERT_TRUE(c.picture.save(m_source));
        }
        if (c.writeText) {
            QFile text(m_source);
            ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
            text.write("not a picture\n");
        }
        startPortal(c.args);
        QElapsedTimer clock;
        clock.start();
        // The 400 ms timeout keeps the silent case short. The clock covers both calls, and
        // together they must finish in under 5 s, so the wait is bounded even when no answer ever
        // comes.
        EXPECT_EQ(takePortalScreenshot(BusName, 400ms).status, c.status) << c.name;
        Raster shot(3, 3, {7, 7, 7});
        std::string why;
        EXPECT_EQ(GrabMonitor(twoMonitors(), 1, shot, portalSource(400ms), why), 1) << c.name;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.name << ": " << why;
        EXPECT_EQ(shot.width(), 3) << c.name << ": screenshot touched";
        EXPECT_LT(clock.elapsed(), 5000) << c.name << ": the wait is not bounded";
        // The file must not be left behind even when the picture in it was refused.
        EXPECT_FALSE(QFile::exists(m_out)) << c.name << ": the portal's file was left behind";
        stopPortal();
    }
}

TEST_F(PortalScreenshot, NoPortalOnTheBus) {
    // No portal was started, so the desktop portal name has no owner on the private bus.
    EXPECT_EQ(takePortalScreenshot(BusName, 2s).status, PortalStatus::NoPortal);
    Raster shot;
    std::string why;
    EXPECT_EQ(GrabMonitor(twoMonitors(), 0, shot, portalSource(2s), why), 1);
    EXPECT_TRUE(shot.empty());
    // The bus's own words name what is missing.
    EXPECT_NE(why.find("no desktop portal offers a screenshot"), std::string::npos) << why;
    EXPECT_NE(why.find("org.freedesktop.portal.Desktop"), std::string::npos) << why;
}

TEST_F(PortalScreenshot, IndexOutsideTheTableAsksNothing) {
    startPortal({});
    Raster shot;
    // The table has indexes 0 and 1 only. Both -1 and any index from 2 up fail with 1 before a
    // request is sent, so the log is never written.
    for (int index : {-1, 2, 10}) {
        EXPECT_EQ(GrabMonitor(twoMonitors(), index, shot, portalSource()), 1) << index;
    }
    EXPECT_TRUE(requests().isEmpty());
}

} // namespace
} // namespace r57::image
