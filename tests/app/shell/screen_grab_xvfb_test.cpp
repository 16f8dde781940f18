// The projector screenshot on a real X server with two monitors (set up by
// screen_grab_xvfb.sh): the monitor table, the grab of each monitor, and the
// main window and the marks kept out of the picture and shown again after.
#include "qt_app.h"

#include "gui/image/projector_marks.h"
#include "gui/screen/enumerate_monitors.h"
#include "gui/screen/grab_monitor.h"
#include "shell/main_window.h"
#include "shell/projector_capture_hooks.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <vector>

namespace r57 {
namespace {

using image::Raster;
using image::Rgb;

// Red fills the primary monitor and Blue the projector's background; Green and Yellow are the
// small patches the grab below finds in the projector's top-left and bottom-right corners.
const Rgb Red{200, 40, 40};
const Rgb Blue{40, 60, 200};
const Rgb Green{0, 255, 0};
const Rgb Yellow{255, 255, 0};

image::GrabSource x11() {
    return {image::ScreenshotBackend::X11, {}, std::chrono::milliseconds(1000)};
}

// Pixels of the projector's picture that are not its background, in all of
// it or in the rectangle given.
int foreignPixels(const Raster &shot, QRect area = {}) {
    // A null rectangle means the whole picture; QRect's right() and bottom() are inclusive, hence
    // the <= in both loops.
    if (area.isNull()) {
        area = QRect(0, 0, shot.width(), shot.height());
    }
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const Rgb p = shot.pixel(x, y);
            count += (p == Blue || p == Green || p == Yellow) ? 0 : 1;
        }
    }
    return count;
}

void settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    // Spins the event loop for the given time so that windows shown, moved or hidden reach the X
    // server before the next grab; each turn handles events for up to 10 ms and then sleeps 5 ms.
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
}

class ScreenGrab : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        // Run only by screen_grab_xvfb.sh, which sets up this server.
        ASSERT_EQ(QGuiApplication::platformName(), QLatin1String("xcb"));
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
    }
};

TEST_F(ScreenGrab, TableListsBothMonitorsAndEachGrabIsItsOwn) {
    image::MonitorTable table;
    ASSERT_EQ(image::EnumerateMonitors(table), 0);
    ASSERT_EQ(table.count, 2);
    const image::MonitorEntry &a = table.entries[0];
    const image::MonitorEntry &b = table.entries[1];
    EXPECT_EQ(a.number, 1);
    EXPECT_EQ(a.deviceName, "DISPLAY1");
    EXPECT_EQ(a.flags, image::MonitorPrimaryFlag);
    EXPECT_EQ((std::array{a.left, a.top, a.right, a.bottom}), (std::array{0, 0, 1024, 768}));
    EXPECT_EQ(b.number, 2);
    EXPECT_EQ(b.deviceName, "DISPLAY2");
    EXPECT_EQ((std::array{b.left, b.top, b.right, b.bottom}), (std::array{1024, 0, 1600, 432}));

    Raster shot;
    ASSERT_EQ(image::GrabMonitor(table, 1, shot, x11()), 0);
    // The table's right and bottom are exclusive ends: the second monitor spans 1024 to 1600 and 0
    // to 432, so its grab is 576 x 432.
    ASSERT_EQ(shot.width(), 576);
    ASSERT_EQ(shot.height(), 432);
    // Green covers the first 4 x 4 pixels and Yellow the last 4 x 4, so the grab starts exactly at
    // the monitor's own corner.
    EXPECT_EQ(shot.pixel(0, 0), Green);
    EXPECT_EQ(shot.pixel(3, 3), Green);
    EXPECT_EQ(shot.pixel(4, 4), Blue);
    EXPECT_EQ(shot.pixel(575, 431), Yellow);
    EXPECT_EQ(shot.pixel(571, 427), Blue);
    EXPECT_EQ(foreignPixels(shot), 0);

    ASSERT_EQ(image::GrabMonitor(table, 0, shot, x11()), 0);
    ASSERT_EQ(shot.width(), 1024);
    ASSERT_EQ(shot.height(), 768);
    EXPECT_EQ(shot.pixel(0, 0), Red);
    EXPECT_EQ(shot.pixel(1023, 767), Red);

    // No grab for an index outside the table, an empty entry or an area no
    // screen has any more; the last screenshot stays.
    image::MonitorTable stale = table;
    // Ten pixels wider than the real monitor, this entry matches no screen.
    stale.entries[1].right += 10;
    image::MonitorTable emptied = table;
    emptied.entries[1].number = 0;
    struct Case {
        const image::MonitorTable *table;
        int index;
    };
    for (const Case &c : {Case{&table, 2}, Case{&table, -1}, Case{&table, 10}, Case{&stale, 1},
                          Case{&emptied, 1}}) {
        // Each failure returns 1 and leaves shot as the 1024 x 768 picture from the previous grab.
        EXPECT_EQ(image::GrabMonitor(*c.table, c.index, shot, x11()), 1) << c.index;
        EXPECT_EQ(shot.width(), 1024) << c.index;
    }
}

class ProjectorCaptureOnScreen : public ScreenGrab {
protected:
    void SetUp() override {
        ScreenGrab::SetUp();
        // A wrong platform or screen count is a fatal failure in ScreenGrab::SetUp; building
        // windows after it would only add errors.
        if (HasFatalFailure()) {
            return;
        }
        // The settings file lies under a folder that this test never creates.
        m_main = std::make_unique<shell::MainWindow>(m_settings,
                                                     std::filesystem::temp_directory_path() /
                                                         "r57-grab-absent" / "R57Software.ini");
        // The marks are built from the main window's MonitorIndex and ProjectorMonitor and handed
        // to it as a peer, so the main window can show and hide them.
        m_markers = std::make_unique<image::ProjectorMarks>(m_main->values().MonitorIndex,
                                                            m_main->values().ProjectorMonitor);
        m_main->setPeers({nullptr, nullptr, m_markers.get(), nullptr, nullptr});
        m_main->setMessageSink([this](const std::string &m) { m_messages.push_back(m); });
        // The marks on the projector, the main window in its middle.
        m_main->values().MonitorIndex = 1;
        m_main->show();
        // Monitor 1 spans x 1024 to 1600 and y 0 to 432, so the 210 x 82 window at 1174, 150 lies
        // wholly on it.
        m_main->move(1024 + 150, 150);
        settle(300);
        // The start-up must have switched the marks on, or the capture tests could not see them
        // leave the picture.
        ASSERT_TRUE(m_main->values().MarksShown);
    }

    void TearDown() override {
        // Torn down in the reverse of the order they were built.
        m_markers.reset();
        m_main.reset();
    }

    image::ProjectorCapture capture() {
        image::ProjectorCaptureTexts texts = shell::projectorCaptureTexts(*m_main);
        texts.CaptureWait = 100;
        // The hooks act on the main window, with a null second argument, and grab through the X11
        // backend.
        return {shell::projectorCaptureHooks(*m_main, nullptr, x11()), texts};
    }

    bool marksVisible() const {
        // True only when all four corner marks exist and are visible; a missing one counts as not
        // shown.
        for (int corner = 0; corner < 4; ++corner) {
            const image::MarkWindow *m = m_markers->marker(corner);
            if (m == nullptr || !m->isVisible()) {
                return false;
            }
        }
        return true;
    }

    config::IniSettings m_settings;
    std::unique_ptr<shell::MainWindow> m_main;
    std::unique_ptr<image::ProjectorMarks> m_markers;
    std::vector<std::string> m_messages;
};

TEST_F(ProjectorCaptureOnScreen, MainWindowAndMarksOutOfThePictureAndBackAfter) {
    // Shown, they are in a plain grab of the projector.
    Raster before;
    ASSERT_EQ(image::GrabMonitor(m_main->monitorTable(), 1, before, x11()), 0);
    // More than half of the window's 210 x 82 = 17220 pixels must differ from the projector's own
    // picture, or the capture would prove nothing.
    ASSERT_GT(foreignPixels(before), 210 * 82 / 2) << "main window not on the projector";
    // The top-left mark on 576 x 432: 15 wide, 9 below the top.
    const QRect topLeftMark(0, 9, 15, 15);
    ASSERT_GT(foreignPixels(before, topLeftMark), 0) << "no mark on the projector";

    Raster shot;
    // The capture must keep the main window and the marks out of the grab of monitor 1.
    ASSERT_TRUE(capture().CaptureProjectorDisplay(1, shot));
    ASSERT_EQ(shot.width(), 576);
    EXPECT_EQ(foreignPixels(shot, topLeftMark), 0) << "a mark is in the screenshot";
    EXPECT_EQ(foreignPixels(shot), 0) << "the main window or a mark is in the screenshot";
    EXPECT_TRUE(m_messages.empty());

    // After the call the window is back at the same place and the mark state, clicks included, is
    // restored; the settle lets the returning windows be drawn before the comparison grab.
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(m_main->pos(), QPoint(1024 + 150, 150));
    EXPECT_TRUE(m_main->values().MarksShown);
    EXPECT_TRUE(m_main->values().MarkClicksEnabled);
    EXPECT_TRUE(marksVisible());
    settle(300);
    Raster after;
    ASSERT_EQ(image::GrabMonitor(m_main->monitorTable(), 1, after, x11()), 0);
    EXPECT_EQ(foreignPixels(after), foreignPixels(before)) << "not all of them came back";
}

// Counts the times a window was hidden.
class HideCounter : public QObject {
public:
    int hides = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Counts Hide events only and passes every event on, so the watched window behaves as
        // before.
        hides += event->type() == QEvent::Hide ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }
};

TEST_F(ProjectorCaptureOnScreen, TheProgramsOtherWindowsOnTheProjectorAreLeftOutToo) {
    // A window on the projector (as the image window of the last capture)
    // and one on the other monitor.
    struct Case {
        QRect place;
        bool onProjector;
    };
    // The first rectangle lies on the projector (x from 1024) and the second on the primary; both
    // are filled with a near-white that counts as foreign on the projector.
    const Case cases[] = {{QRect(1024 + 250, 40, 300, 200), true},
                          {QRect(100, 100, 300, 200), false}};
    std::vector<std::unique_ptr<QWidget>> windows;
    std::vector<std::unique_ptr<HideCounter>> counters;
    for (const Case &c : cases) {
        auto window = std::make_unique<QWidget>();
        window->setWindowFlag(Qt::FramelessWindowHint);
        window->setAutoFillBackground(true);
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, QColor(250, 250, 250));
        window->setPalette(palette);
        window->setGeometry(c.place);
        window->show();
        counters.push_back(std::make_unique<HideCounter>());
        // The filter is installed after show(), so only hides during the capture are counted.
        window->installEventFilter(counters.back().get());
        windows.push_back(std::move(window));
    }
    settle(300);
    Raster before;
    ASSERT_EQ(image::GrabMonitor(m_main->monitorTable(), 1, before, x11()), 0);
    // In projector coordinates the first window sits at 250, 40; inset by 10 on each side it
    // leaves 280 x 180, and over half of that must be its near-white.
    ASSERT_GT(foreignPixels(before, QRect(250 + 10, 40 + 10, 280, 180)), 280 * 180 / 2)
        << "the window is not on the projector";

    Raster shot;
    ASSERT_TRUE(capture().CaptureProjectorDisplay(1, shot));
    EXPECT_EQ(foreignPixels(shot), 0) << "a window of the program is in the screenshot";
    for (std::size_t i = 0; i < windows.size(); ++i) {
        EXPECT_TRUE(windows[i]->isVisible()) << i;
        EXPECT_EQ(windows[i]->pos(), cases[i].place.topLeft()) << i;
        // Only the window on the projector is hidden, exactly once; the one on the other monitor
        // is left alone.
        EXPECT_EQ(counters[i]->hides, cases[i].onProjector ? 1 : 0) << i;
    }
    EXPECT_TRUE(m_main->isVisible());
    settle(300);
    Raster after;
    ASSERT_EQ(image::GrabMonitor(m_main->monitorTable(), 1, after, x11()), 0);
    EXPECT_EQ(foreignPixels(after), foreignPixels(before)) << "not all of them came back";
}

TEST_F(ProjectorCaptureOnScreen, MonitorOutsideTheTableFailsWithTheMessageAndAllComesBack) {
    // A 2 x 2 starting picture lets the test see that the failed call leaves shot untouched.
    Raster shot(2, 2, {1, 2, 3});
    // Index 2 is past the two-entry table.
    EXPECT_FALSE(capture().CaptureProjectorDisplay(2, shot));
    // Exactly one message reaches the sink, the settings' capture error text.
    EXPECT_EQ(m_messages, std::vector<std::string>{m_settings.MsgCaptureErr});
    EXPECT_EQ(m_settings.MsgCaptureErr, "Obtaining annotated image failed.");
    EXPECT_EQ(shot.width(), 2);
    EXPECT_TRUE(m_main->isVisible());
    EXPECT_EQ(m_main->pos(), QPoint(1024 + 150, 150));
    EXPECT_TRUE(m_main->values().MarksShown);
    EXPECT_TRUE(m_main->values().MarkClicksEnabled);
    EXPECT_TRUE(marksVisible());
}

} // namespace
} // namespace r57
