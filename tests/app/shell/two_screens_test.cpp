// The program on two screens, a 1920 x 1080 primary and a 1024 x 768
// projector to its right (offscreen platform configured by two_screens.json).
#include "qt_app.h"

#include "gui/config/settings_dialog.h"
#include "gui/image/image_window.h"
#include "gui/image/projector_marks.h"
#include "shell/main_window.h"
#include "shell/window_set.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class TwoScreens : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        if (QGuiApplication::screens().size() != 2) {
            // Skips rather than fails when the platform ignored the two-screen setup, since
            // nothing below holds on one screen.
            GTEST_SKIP() << "the offscreen platform did not take the two-screen configuration";
        }
    }
};

TEST_F(TwoScreens, MainWindowAndMarksFollowTheirScreens) {
    const fs::path ini = fs::temp_directory_path() / "r57-two-screens-absent" / "R57Software.ini";
    r57::shell::WindowSet windows(ini);
    r57::shell::MainWindow &main = windows.formMain;
    r57::config::SettingsDialog &dialog = windows.formSettings;
    r57::image::ProjectorMarks &markers = windows.makerManager;
    r57::image::ImageWindow &image = windows.imageWindow;

    // The position is already set before show(): 1920 − 96 − 210 = 1614 and 5% of 1080 = 54 on the
    // primary.
    EXPECT_EQ(main.pos(), QPoint(1614, 54));
    main.show();
    QElapsedTimer clock;
    clock.start();
    // The keep-visible timer starts only when the start-up completes; the loop waits for it with a
    // 30 s ceiling.
    while (!main.keepVisibleTimer().isActive() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(main.keepVisibleTimer().isActive());

    // The monitor table and the list, in the screens' order.
    const r57::image::MonitorTable &table = image.monitorTable();
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[1].deviceName, "DISPLAY2");
    EXPECT_EQ(table.entries[1].left, 1920);
    // The projector follows the primary: left 1920 and right 1920 + 1024 = 2944, an exclusive end.
    EXPECT_EQ(table.entries[1].right, 2944);
    EXPECT_EQ(table.entries[1].bottom, 768);
    ASSERT_EQ(dialog.ComboBoxMonitor->count(), 2);
    EXPECT_EQ(dialog.ComboBoxMonitor->itemText(1), "Display 2");

    // The marks start on the first monitor: 51 wide, 23 inside the edges.
    EXPECT_EQ(markers.marker(0)->geometry(), QRect(0, 23, 51, 51));
    // Corners run 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; mark 2 sits at 1920 − 51
    // = 1869 and 1080 − 51 − 23 = 1006.
    EXPECT_EQ(markers.marker(2)->geometry(), QRect(1920 - 51, 1080 - 51 - 23, 51, 51));

    // Green marks on the projector: 27 wide, ring 4, 16 inside the edges.
    dialog.show();
    dialog.ComboBoxMonitor->setCurrentIndex(1);
    // Mark colour index 2 is green, and OK applies the monitor and the colour together, moving the
    // marks at once.
    dialog.ComboBoxMark->setCurrentIndex(2);
    dialog.okButton->click();
    EXPECT_EQ(main.values().MonitorIndex, 1);
    const QRect expected[4] = {QRect(1920, 16, 27, 27), QRect(2944 - 27, 16, 27, 27),
                               QRect(2944 - 27, 768 - 27 - 16, 27, 27),
                               QRect(1920, 768 - 27 - 16, 27, 27)};
    for (int corner = 0; corner < 4; ++corner) {
        const r57::image::MarkWindow *m = markers.marker(corner);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->isVisible());
        EXPECT_EQ(m->geometry(), expected[corner]) << corner;
        // Column 13 is the middle of the 27-pixel mark: row 0 is the black outline and row 2
        // already lies in the green ring.
        EXPECT_EQ(m->ringImage().pixelColor(13, 2), QColor(0, 255, 0));
        EXPECT_EQ(m->ringImage().pixelColor(13, 0), QColor(0, 0, 0));
    }
    EXPECT_EQ(main.values().ProjectorMonitor.left, 1920);
    EXPECT_EQ(main.values().ProjectorMonitor.width, 1024);
}

} // namespace
