// The main window, the settings dialog and the marks on Qt's offscreen platform.
#include "qt_app.h"

#include "config/ini_file_io.h"
#include "config/program_options.h"
#include "gui/config/settings_dialog.h"
#include "gui/image/image_window.h"
#include "gui/image/projector_marks.h"
#include "image/detection/marker_geometry.h"
#include "image/detection/marker_ring.h"
#include "platform/system/folders.h"
#include "shell/main_window.h"
#include "shell/main_window_model.h"
#include "shell/window_set.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using r57::image::Rgb;
using r57::testing::TempFolder;

// Reads the whole file; a file that cannot be opened yields an empty string, which the unwritable
// cases below record as their contents before the close.
std::string readFile(const fs::path &file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The program's windows, built and wired as main() builds them.
struct Program {
    // The references bind to members of windows, which must stay declared first so that it is
    // built before them.
    explicit Program(const fs::path &ini)
        : windows(ini), settings(windows.settings), main(windows.formMain),
          dialog(windows.formSettings), markers(windows.makerManager), image(windows.imageWindow) {
        // Messages go into messages instead of a box, so the tests can count and read them.
        main.setMessageSink([this](const std::string &m) { messages.push_back(m); });
    }

    // Shows the main window and lets the start-up completion arrive.
    void start() {
        main.show();
        QElapsedTimer clock;
        clock.start();
        // The keep-visible timer starts only when the start-up completes; 30 s is only a ceiling.
        while (!main.keepVisibleTimer().isActive() && clock.elapsed() < 30000) {
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(main.keepVisibleTimer().isActive());
    }

    r57::shell::WindowSet windows;
    r57::config::IniSettings &settings;
    r57::shell::MainWindow &main;
    r57::config::SettingsDialog &dialog;
    r57::image::ProjectorMarks &markers;
    r57::image::ImageWindow &image;
    std::vector<std::string> messages;
};

class Windows : public ::testing::Test {
protected:
    void SetUp() override { testApp(); }
    TempFolder m_folder;
    // Each test gets a fresh TempFolder, so the settings file is absent unless the test writes it.
    fs::path ini() const { return m_folder.path() / "R57Software.ini"; }
};

TEST_F(Windows, MainWindowIsASmallBorderlessTopmostWindowNearTheTopRight) {
    Program p(ini());
    const QWidget &w = p.main;
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(w.size(), QSize(210, 82));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto expected = r57::shell::mainWindowPosition(screen.width(), screen.height());
    // The position comes from the primary screen alone and is set before show().
    EXPECT_EQ(w.pos(), QPoint(expected.left, expected.top));
    EXPECT_EQ(p.main.feedButton->toolTip(), "Feed/Stop");
    EXPECT_EQ(p.main.settingsButton->toolTip(), "Setup");
    EXPECT_EQ(p.main.closeButton->toolTip(), "Close");
    EXPECT_EQ(p.main.marksButton->toolTip(), "Marking");
    EXPECT_TRUE(p.main.LabelVerTitle->text().startsWith('V'));
    EXPECT_EQ(p.main.LabelTitle->text(), "DARO R-57 Software");
    EXPECT_TRUE(p.main.marksButton->isHidden()); // until the start-up completes
    // Before show() the start-up has not run, so the marks button is hidden and the timer is idle.
    EXPECT_FALSE(p.main.keepVisibleTimer().isActive());
}

TEST_F(Windows, StartUpShowsTheButtonsTheDeviceLabelAndTheMarks) {
    Program p(ini());
    p.start();
    EXPECT_EQ(p.main.LabelDevice->text(), "Glyphboard   ");
    // The four buttons sit at y 23, just below the 0 to 22 drag strip, 54 pixels apart.
    EXPECT_EQ(p.main.scanButton->pos(), QPoint(4, 23));
    EXPECT_EQ(p.main.marksButton->pos(), QPoint(58, 23));
    EXPECT_EQ(p.main.feedButton->pos(), QPoint(112, 23));
    EXPECT_EQ(p.main.settingsButton->pos(), QPoint(166, 23));
    EXPECT_TRUE(p.main.marksButton->isVisible());
    EXPECT_EQ(p.main.scanButton->toolTip(), "Obtain annotated image");
    // 60001 is the port when no settings file exists.
    EXPECT_EQ(p.main.values().BoardPort, 60001);
    EXPECT_EQ(p.main.saveDialogState().folder, r57::platform::documentsFolder());
    EXPECT_EQ(p.main.saveDialogState().type, r57::output::FileTypeCode::Jpeg);
    EXPECT_EQ(p.dialog.ComboBoxMonitor->count(),
              static_cast<int>(QGuiApplication::screens().size()));
    EXPECT_EQ(p.dialog.ComboBoxMonitor->itemText(0), "Display 1");

    // The marks came on in white at the corners of the first monitor.
    EXPECT_TRUE(p.main.values().MarksShown);
    const QRect screen = QGuiApplication::screens().front()->geometry();
    const auto g = r57::image::computeMarkerGeometry(
        {screen.x(), screen.y(), screen.width(), screen.height()});
    for (int corner = 0; corner < 4; ++corner) {
        const r57::image::MarkWindow *m = p.markers.marker(corner);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->isVisible());
        EXPECT_TRUE(m->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(m->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        EXPECT_TRUE(m->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(m->geometry(), QRect(g.places[static_cast<std::size_t>(corner)].x,
                                       g.places[static_cast<std::size_t>(corner)].y, g.d, g.d));
        // The default colour index 0 is white; row 1 lies just past the row-0 outline.
        EXPECT_EQ(m->ringImage().pixelColor(g.d / 2, 1), QColor(255, 255, 255));
    }
}

TEST_F(Windows, TheWindowMaskLeavesOnlyTheRing) {
    int monitorIndex = 0;
    r57::image::ScreenArea area;
    // A lone ProjectorMarks on monitor 0 with an empty area and no main window, to check the mark
    // windows themselves.
    r57::image::ProjectorMarks manager(monitorIndex, area);
    testApp();
    manager.ShowMarkers(true, Rgb{0, 0, 255});
    const r57::image::MarkWindow *m = manager.marker(0);
    ASSERT_NE(m, nullptr);
    const int d = m->width();
    const QRegion mask = m->mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0)));         // outside the ring
    EXPECT_FALSE(mask.contains(QPoint(d / 2, d / 2))); // inside the ring
    EXPECT_TRUE(mask.contains(QPoint(d / 2, 0)));      // the outline
    // At the middle column row 0 is the black outline and row 2 the chosen blue ring, and the
    // centre holds yellow, which the mask leaves out.
    EXPECT_EQ(m->ringImage().pixelColor(d / 2, 0), QColor(0, 0, 0));
    EXPECT_EQ(m->ringImage().pixelColor(d / 2, 2), QColor(0, 0, 255));
    EXPECT_EQ(m->ringImage().pixelColor(d / 2, d / 2), QColor(255, 255, 0));
    manager.ShowMarkers(false, Rgb{0, 0, 255});
    for (int corner = 0; corner < 4; ++corner) {
        EXPECT_FALSE(manager.marker(corner)->isVisible());
    }
}

TEST_F(Windows, AMonitorThatIsGoneFallsBackToTheFirst) {
    Program p(ini());
    p.start();
    // Index 7 is past the table; MarkPhase true makes the toggle a show, so the fallback happens
    // on the way to showing.
    p.main.values().MonitorIndex = 7;
    p.main.values().MarkPhase = true;
    p.main.ToggleMarks();
    EXPECT_EQ(p.main.values().MonitorIndex, 0);
    // The fallback also moves the dialog's monitor list back to its first entry.
    EXPECT_EQ(p.dialog.ComboBoxMonitor->currentIndex(), 0);
    EXPECT_TRUE(p.markers.marker(0)->isVisible());
}

TEST_F(Windows, DetachedButtonsDoNothingUntilAttachedAgain) {
    Program p(ini());
    p.start();
    int captures = 0;
    int feeds = 0;
    p.main.setCaptureHandler([&] { ++captures; });
    p.main.setFeedHandler([&] { ++feeds; });

    // Detached, the close button neither closes the window nor writes the settings file.
    p.main.EnableMainButtons(false);
    const bool marksBefore = p.main.values().MarksShown;
    p.main.scanButton->click();
    p.main.feedButton->click();
    p.main.marksButton->click();
    p.main.closeButton->click();
    EXPECT_EQ(captures, 0);
    EXPECT_EQ(feeds, 0);
    EXPECT_EQ(p.main.values().MarksShown, marksBefore);
    EXPECT_TRUE(p.main.isVisible());
    EXPECT_FALSE(fs::exists(ini()));

    p.main.EnableMainButtons(true);
    p.main.EnableMainButtons(true); // attaching twice still runs each handler once
    p.main.scanButton->click();
    p.main.feedButton->click();
    p.main.marksButton->click();
    // Exactly one run each shows that the second attach added no second connection.
    EXPECT_EQ(captures, 1);
    EXPECT_EQ(feeds, 1);
    EXPECT_NE(p.main.values().MarksShown, marksBefore);
}

TEST_F(Windows, WithoutAUserGuideTheHelpButtonSaysWhereItBelongs) {
    // The test program's folder has no guide beside it nor under a prefix.
    Program p(ini());
    p.start();
    p.main.EnableMainButtons(false); // help stays live
    p.main.helpButton->click();
    ASSERT_EQ(p.messages.size(), 1U);
    // The message names the missing guide and the install path under which it belongs.
    EXPECT_NE(p.messages[0].find("user guide was not found"), std::string::npos);
    EXPECT_NE(p.messages[0].find("share/r57software/help/index.html"), std::string::npos);
}

TEST_F(Windows, SettingsSurviveTheCloseButtonAndNothingElse) {
    {
        Program p(ini());
        p.start();
        p.main.values().ConnectMode = r57::capture::ConnectionMode::Network;
        p.main.values().BoardAddress = "127.0.0.2";
        p.main.values().BoardPort = 60005;
        p.main.close(); // Alt+F4, the system menu: nothing is written
        EXPECT_FALSE(p.main.isVisible());
        EXPECT_FALSE(fs::exists(ini()));
        p.main.show();
        // Only the close button writes the settings; the file is read after the block ends and the
        // windows are gone.
        p.main.closeButton->click();
        EXPECT_FALSE(p.main.isVisible());
    }
    const std::string written = readFile(ini());
    // Network mode is stored as ConnectMethod=2 and the port as EditPortNum.
    EXPECT_NE(written.find("ConnectMethod=2"), std::string::npos) << written;
    EXPECT_NE(written.find("BoardIP=127.0.0.2"), std::string::npos) << written;
    EXPECT_NE(written.find("EditPortNum=60005"), std::string::npos) << written;

    // The next start picks them up.
    Program next(ini());
    next.start();
    EXPECT_EQ(next.main.values().ConnectMode, r57::capture::ConnectionMode::Network);
    EXPECT_EQ(next.main.values().BoardAddress, "127.0.0.2");
    EXPECT_EQ(next.main.values().BoardPort, 60005);
    // The dialog's fields are filled from the loaded values too.
    EXPECT_TRUE(next.dialog.RadioButtonNetworkConnect->isChecked());
    EXPECT_EQ(next.dialog.boardAddressEdit->text(), "127.0.0.2");
}

struct UnwritableCase {
    const char *name;
    // Makes the settings path unwritable; false when that cannot be
    // arranged here.
    std::function<bool(const fs::path &ini)> arrange;
};

TEST_F(Windows, WhenTheSettingsCannotBeWrittenTheCloseButtonSaysSoAndStillCloses) {
    // Missing folder: the case folder is never created, so arrange only confirms it. Read-only:
    // mode 0444. Too large: 5u << 20 = 5,242,880 semicolons. Link: the target is given to uid
    // 65534, which needs root.
    const UnwritableCase cases[] = {
        {"folder missing", [](const fs::path &ini) { return !fs::exists(ini.parent_path()); }},
        {"read-only file",
         [](const fs::path &ini) {
             fs::create_directories(ini.parent_path());
             std::ofstream(ini) << "[General]\nBoardIP=10.0.0.1\n";
             return ::chmod(ini.c_str(), 0444) == 0;
         }},
        {"file too large to be settings",
         [](const fs::path &ini) {
             fs::create_directories(ini.parent_path());
             std::ofstream(ini) << std::string(5u << 20, ';');
             return true;
         }},
        {"link to another user's file",
         [](const fs::path &ini) {
             // Only root can give a file away.
             fs::create_directories(ini.parent_path());
             const fs::path other = ini.parent_path() / "other.ini";
             std::ofstream(other) << "[General]\nBoardIP=10.0.0.1\n";
             fs::create_symlink(other, ini);
             // Without root the chown is never called, so the case counts as not arranged even
             // though the link exists.
             return ::geteuid() == 0 && ::chown(other.c_str(), 65534, 65534) == 0;
         }},
    };
    int folderNumber = 0;
    for (const UnwritableCase &c : cases) {
        const fs::path ini =
            m_folder.path() / ("case" + std::to_string(++folderNumber)) / "R57Software.ini";
        if (!c.arrange(ini)) {
            std::cout << "not arranged here: " << c.name << "\n";
            continue;
        }
        const std::string before = readFile(ini);
        Program p(ini);
        p.start();
        p.main.values().BoardAddress = "127.0.0.2";
        // BoardAddress is changed so that there is something to save.
        p.main.closeButton->click();
        EXPECT_FALSE(p.main.isVisible()) << c.name;
        ASSERT_EQ(p.messages.size(), 1u) << c.name;
        // The single message names the exact path and says the settings are not saved, while the
        // file keeps its old bytes and the window still closes.
        EXPECT_NE(p.messages[0].find(ini.string()), std::string::npos)
            << c.name << ": " << p.messages[0];
        EXPECT_NE(p.messages[0].find("are not saved"), std::string::npos) << p.messages[0];
        EXPECT_EQ(readFile(ini), before) << c.name;
    }
}

TEST_F(Windows, AnUnwritableSettingsFileStillLeavesTheUnsavedImageQuestion) {
    fs::create_directories(m_folder.path());
    std::ofstream(ini()) << "[General]\n";
    // Mode 0444 makes the file read-only for its owner.
    ASSERT_EQ(::chmod(ini().c_str(), 0444), 0);
    Program p(ini());
    p.start();
    bool answer = false;
    int questions = 0;
    p.main.setAskYesNo([&](const std::string &) {
        ++questions;
        return answer;
    });
    p.image.show();
    p.main.closeButton->click();
    // The first click reports the failed save and asks about the image; the refusal keeps the
    // window open.
    EXPECT_EQ(p.messages.size(), 1u);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(p.main.isVisible()); // the image is kept

    answer = true;
    // The second click reports the failed save again and asks again; yes closes the window.
    p.main.closeButton->click();
    EXPECT_EQ(p.messages.size(), 2u);
    EXPECT_EQ(questions, 2);
    EXPECT_FALSE(p.main.isVisible());
    // The file keeps its original contents through both failed writes.
    EXPECT_EQ(readFile(ini()), "[General]\n");
}

TEST_F(Windows, AnUnsavedImageIsAskedAboutUnlessTheSessionEnds) {
    Program p(ini());
    p.start();
    std::vector<std::string> questions;
    bool answer = false;
    p.main.setAskYesNo([&](const std::string &q) {
        questions.push_back(q);
        return answer;
    });
    p.image.show();
    // close() is the window-system close; with the image window shown it asks before letting the
    // main window go.
    p.main.close();
    EXPECT_TRUE(p.main.isVisible());
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0], "The image is not saved. Would you like to finish the application?");
    EXPECT_TRUE(p.main.keepVisibleTimer().isActive()); // a refused close keeps the check running

    // ShutdownPending skips the question altogether and stops the keep-visible timer.
    p.main.values().ShutdownPending = true;
    p.main.close();
    EXPECT_FALSE(p.main.isVisible());
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_FALSE(p.main.keepVisibleTimer().isActive());
}

void press(QWidget *target, QPoint at) {
    // Press and release go straight to the widget through sendEvent, with the global position
    // mapped from the local one, so no turn of the event loop is needed.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(at), target->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), target->mapToGlobal(QPointF(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

TEST_F(Windows, TheTopStripAndTheLabelsDragTheWindow) {
    Program p(ini());
    p.start();
    // Row 22 is the last row of the drag strip and 23 the first that is not, as
    // backgroundPressStartsDrag gives.
    press(&p.main, QPoint(100, 22));
    EXPECT_EQ(p.main.dragStarts(), 1);
    press(&p.main, QPoint(100, 23));
    press(&p.main, QPoint(100, 60));
    EXPECT_EQ(p.main.dragStarts(), 1);
    press(p.main.LabelDevice, QPoint(2, 2)); // the device label sits at y 67
    press(p.main.LabelTitle, QPoint(2, 2));
    // Presses on the two labels start a drag at any height in the window, for 3 starts in all.
    EXPECT_EQ(p.main.dragStarts(), 3);
}

TEST_F(Windows, SettingsOkChecksTheFieldsFirst) {
    Program p(ini());
    p.start();
    struct Case {
        const char *address;
        const char *port;
        const char *message; // nullptr: accepted
    };
    // With both fields bad the address error comes first, so the address is checked before the
    // port; 65536 is one past the largest port.
    const Case cases[] = {
        {"192.168.0.a", "60001", "Incorrect IP Address"},
        {"192.168.0.a", "80a", "Incorrect IP Address"},
        {"192.168.0.10", "65536", "Port Error"},
        {"192.168.0.10", "80a", "Port Error"},
    };
    for (const Case &c : cases) {
        p.messages.clear();
        p.dialog.show();
        p.dialog.boardAddressEdit->setText(c.address);
        p.dialog.portEdit->setText(c.port);
        p.dialog.okButton->click();
        ASSERT_EQ(p.messages.size(), 1u) << c.address << " " << c.port;
        EXPECT_EQ(p.messages[0], c.message);
        EXPECT_TRUE(p.dialog.isVisible());
        // A rejected OK keeps the dialog open, the timer running and the old values unchanged.
        EXPECT_TRUE(p.main.keepVisibleTimer().isActive());
        EXPECT_EQ(p.main.values().BoardAddress, "");
        EXPECT_EQ(p.main.values().BoardPort, 60001);
    }
    p.dialog.boardAddressEdit->setText("192.168.0.300");
    p.dialog.portEdit->setText("");
    // With USB chosen, an address with a 300 part and an empty port are accepted: the address is
    // kept as typed and the port stays 60001.
    p.dialog.RadioButtonUSBConnect->setChecked(true);
    p.dialog.ComboBoxMark->setCurrentIndex(1);
    p.messages.clear();
    p.dialog.okButton->click();
    EXPECT_TRUE(p.messages.empty());
    EXPECT_FALSE(p.dialog.isVisible());
    EXPECT_EQ(p.main.values().BoardAddress, "192.168.0.300");
    EXPECT_EQ(p.main.values().BoardPort, 60001);
    EXPECT_EQ(p.main.values().ConnectMode, r57::capture::ConnectionMode::Usb);
    EXPECT_EQ(p.main.values().MarkColourIndex, 1);
    // The marks are on in red.
    EXPECT_TRUE(p.main.values().MarksShown);
    const r57::image::MarkWindow *m = p.markers.marker(0);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->isVisible());
    // Colour index 1 is red; row 2 at the middle column lies in the ring.
    EXPECT_EQ(m->ringImage().pixelColor(m->width() / 2, 2), QColor(255, 0, 0));
}

TEST_F(Windows, CancelAppliesNothingAndShowingRefreshesTheFields) {
    Program p(ini());
    p.start();
    p.dialog.show();
    p.dialog.boardAddressEdit->setText("10.1.1.1");
    p.dialog.RadioButtonNetworkConnect->setChecked(true);
    p.dialog.cancelButton->click();
    EXPECT_FALSE(p.dialog.isVisible());
    // Cancel applies nothing, yet the edit keeps the typed text until the next show refreshes it
    // from the values.
    EXPECT_EQ(p.main.values().BoardAddress, "");
    EXPECT_EQ(p.main.values().ConnectMode, r57::capture::ConnectionMode::Automatic);
    EXPECT_EQ(p.dialog.boardAddressEdit->text(), "10.1.1.1");
    p.main.values().BoardPort = 61000;
    p.dialog.show();
    EXPECT_TRUE(p.dialog.RadioButtonAuto->isChecked());
    EXPECT_EQ(p.dialog.portEdit->text(), "61000");
    // Showing resets the fields from the values, including the 61000 set directly, and returns to
    // the first tab.
    EXPECT_EQ(p.dialog.tabs->currentIndex(), 0);
    p.dialog.close();
}

TEST_F(Windows, TheAlbumCheckBoxIsKeptInTheOptionsFileOnOk) {
    Program p(ini());
    p.start();
    const fs::path options = r57::config::optionsFileFor(ini());
    p.dialog.show();
    EXPECT_TRUE(p.dialog.albumCheckBox->isChecked()) << "on without an options file";
    p.dialog.albumCheckBox->setChecked(false);
    p.dialog.cancelButton->click();
    EXPECT_FALSE(fs::exists(options));
    p.dialog.show();
    EXPECT_TRUE(p.dialog.albumCheckBox->isChecked()) << "Cancel kept nothing";
    p.dialog.okButton->click();
    EXPECT_FALSE(fs::exists(options)) << "nothing changed, nothing written";

    p.dialog.show();
    p.dialog.albumCheckBox->setChecked(false);
    p.dialog.okButton->click();
    // A real change on OK writes the options file, and the next show reads it back.
    EXPECT_FALSE(r57::config::loadProgramOptions(options).keepCapturesInAlbum);
    p.dialog.show();
    EXPECT_FALSE(p.dialog.albumCheckBox->isChecked());
    p.dialog.albumCheckBox->setChecked(true);
    p.dialog.okButton->click();
    EXPECT_TRUE(r57::config::loadProgramOptions(options).keepCapturesInAlbum);
    EXPECT_TRUE(p.messages.empty());
}

// Copies two addresses, each ending in ';', together with the terminator into list, sets length to
// 20, the length without the terminator, and returns the count 2.
int scriptedList(char *list, int *length) {
    static const char text[] = "127.0.0.2;127.0.0.3;";
    std::memcpy(list, text, sizeof text);
    *length = static_cast<int>(sizeof text - 1);
    return 2;
}

int scriptedType(const char *address, int, char *model, int *length) {
    if (std::strcmp(address, "127.0.0.2") != 0) {
        return -1;
    }
    std::strcpy(model, "R-57");
    *length = 4;
    return 0;
}

TEST_F(Windows, TheBoardSearchFillsTheListAndAClickTakesTheAddress) {
    Program p(ini());
    p.start();
    p.dialog.setSearchCalls({scriptedList, scriptedType});
    // Setting LastBoardCommandTime to 0 keeps the two-second pause between searches from holding
    // back the first one.
    p.main.values().LastBoardCommandTime = 0;
    p.dialog.show();
    p.dialog.ButtonUpdateList->click();
    p.dialog.ButtonUpdateList->click(); // ignored while the search runs
    QElapsedTimer clock;
    clock.start();
    // The search runs on after the click returns; the loop pumps events until it ends, with a 30 s
    // ceiling.
    while (p.dialog.searchRunning() && clock.elapsed() < 30000) {
        QCoreApplication::processEvents();
    }
    ASSERT_FALSE(p.dialog.searchRunning());
    ASSERT_EQ(p.dialog.ListBoxBoardList->count(), 1);
    EXPECT_EQ(p.dialog.ListBoxBoardList->item(0)->text(), "127.0.0.2 (R-57)");

    // Within two seconds of the last search a click does nothing.
    p.dialog.ButtonUpdateList->click();
    EXPECT_FALSE(p.dialog.searchRunning());
    EXPECT_EQ(p.dialog.ListBoxBoardList->count(), 1);

    p.dialog.ListBoxBoardList->setCurrentRow(0);
    // The click handler copies the address alone, without the model in brackets.
    p.dialog.ListBoxBoardListClick();
    EXPECT_EQ(p.dialog.boardAddressEdit->text(), "127.0.0.2");
    p.dialog.close();
}

TEST_F(Windows, WaitingKeepsTheWindowsAlive) {
    Program p(ini());
    bool queued = false;
    bool timer = false;
    // A queued call and a zero-delay timer are both pending before the wait starts.
    QMetaObject::invokeMethod(
        &p.main, [&] { queued = true; }, Qt::QueuedConnection);
    QTimer::singleShot(0, &p.main, [&] { timer = true; });
    p.main.WaitWithMessages(0); // a zero wait still processes the pending events once
    EXPECT_TRUE(queued);
    EXPECT_TRUE(timer);
}

TEST_F(Windows, TheListButtonFitsTheLanguage) {
    // The language comes from the settings when the windows are built, so the file is written
    // before Program.
    std::ofstream(ini()) << "[General]\nLanguage=SIMPLIFIED CHINESE\n";
    Program p(ini());
    // For this language the list button sits at 239, 267 and is 180 wide.
    EXPECT_EQ(p.dialog.ButtonUpdateList->geometry(), QRect(239, 267, 180, 25));
}

} // namespace
