// Desktop notifications on a private session bus: what the service gets
// from the program's notifier and from r57cli's automatic save, and that a
// bus without the service, or no bus, costs nothing.
#include "fake_notification_service.h"
#include "gui/desktop/desktop_notifier.h"
#include "r57cli_test_support.h"

#include <QCoreApplication>

#include <fstream>

namespace r57::testing {
namespace {

namespace fs = std::filesystem;
using ports::NotificationKind;

// The application is made once for every test in the process. argc and argv are static because
// QCoreApplication keeps referring to them. The name becomes the application name, which the
// service is expected to receive (see the check on got[1].application).
QCoreApplication &application() {
    static int argc = 1;
    static char name[] = "notifier-test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class DesktopNotifications : public ::testing::Test {
protected:
    void SetUp() override {
        // Makes sure the application exists before any notifier is used. The test stops if the
        // daemon's socket never appeared.
        application();
        ASSERT_TRUE(bus.ready()) << "dbus-daemon did not start";
    }
    PrivateSessionBus bus;
};

TEST_F(DesktopNotifications, TheServiceGetsWhatWasDoneOrWhatFailed) {
    // No service yet: nothing shown, nothing fails.
    desktop::BusNotifier awaited(desktop::BusNotifier::Delivery::Awaited, bus.address());
    // Nothing owns org.freedesktop.Notifications on the private bus yet, so the awaited call gets
    // no id and lastId stays 0.
    awaited.notify(NotificationKind::Done, "Capture saved", "/tmp/x.PNG");
    EXPECT_EQ(awaited.lastId(), 0U);

    ASSERT_TRUE(bus.startService());
    awaited.notify(NotificationKind::Failed, "The capture could not be saved automatically.",
                   "/media/stick: No such file or directory");
    // The recorder answers with its count, so this first recorded notification gets id 1.
    EXPECT_NE(awaited.lastId(), 0U) << "an awaited call has its answer on return";
    desktop::BusNotifier queued(desktop::BusNotifier::Delivery::Queued, bus.address());
    queued.notify(NotificationKind::Done, "Capture saved", "/tmp/R-57_261213_01.PNG");
    // The queued call may still be on its way, and waitFor processes events until both have
    // arrived.
    ASSERT_TRUE(bus.waitFor(2));

    // The order is the order of arrival: the awaited failure first, then the queued success.
    const std::vector<Notification> got = bus.recorder().received();
    EXPECT_EQ(got[0].summary, "The capture could not be saved automatically.");
    EXPECT_EQ(got[0].body, "/media/stick: No such file or directory");
    // A Done gets urgency 1, and -1 here would mean the hint was not sent at all.
    EXPECT_EQ(got[0].urgency, 2) << "a failure is critical";
    EXPECT_EQ(got[1].summary, "Capture saved");
    EXPECT_EQ(got[1].urgency, 1);
    EXPECT_EQ(got[1].application, "notifier-test");
    EXPECT_FALSE(got[1].desktopEntry.empty());

    // A bus that is not there.
    desktop::BusNotifier nowhere(desktop::BusNotifier::Delivery::Awaited,
                                 QStringLiteral("unix:path=/nonexistent/r57/bus"));
    // The socket path does not exist, so the connection fails. notify still returns normally and
    // lastId stays 0.
    nowhere.notify(NotificationKind::Done, "Capture saved", "/tmp/x.PNG");
    EXPECT_EQ(nowhere.lastId(), 0U);
}

TEST_F(DesktopNotifications, R57cliTellsOfItsAutomaticSave) {
    ASSERT_TRUE(bus.startService());
    TempFolder folder;
    const fs::path settings = folder.path() / "R57Software.ini";
    // An empty [Settings] section. chooseFolder rewrites the AutoSave options before each capture:
    // every capture is saved as jpg into the given folder.
    std::ofstream(settings) << "[Settings]\n";
    const auto chooseFolder = [&](const fs::path &saved) {
        std::ofstream(folder.path() / "R57Software.options")
            << "[AutoSave]\nSaveEveryCapture=1\nFolder=" << saved.string() << "\nType=jpg\n";
    };
    cli::SimulatedBoard board("127.0.0.125", {"--capture-time", "0.2"});
    ASSERT_TRUE(board.ready()) << board.log();
    ::setenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toStdString().c_str(), 1);
    const auto capture = [&] {
        return cli::cli({"capture", "--board", "127.0.0.125", "--port", "61125", "--screenshot",
                         cli::screenshotFile(), "--no-album", "--settings", settings.string(),
                         "--json"});
    };

    chooseFolder(folder.path() / "saved");
    const RunResult saved = capture();
    ASSERT_EQ(saved.exitCode, 0) << saved.err;
    // The folder would have to lie under the screenshot, which is a file, so the automatic save
    // fails and r57cli exits with 4.
    chooseFolder(fs::path(cli::screenshotFile()) / "not-a-folder");
    const RunResult failed = capture();
    EXPECT_EQ(failed.exitCode, 4) << failed.err;
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    ASSERT_TRUE(bus.waitFor(2));
    const std::vector<Notification> got = bus.recorder().received();
    EXPECT_EQ(got[0].summary, "Capture saved");
    // The body of the success notification is the saved path that r57cli reported as autoSaved in
    // its last JSON line.
    EXPECT_EQ(got[0].body, cli::lastJson(saved).value("autoSaved", std::string()));
    EXPECT_EQ(got[0].application, "r57cli");
    EXPECT_EQ(got[1].summary, "The capture could not be saved automatically.");
    EXPECT_EQ(got[1].urgency, 2);
}

} // namespace
} // namespace r57::testing
