// Commands from outside the main window, here from the tray icon's menu (a
// second start and the session bus hand theirs to the same commands), built
// as main() builds the program, with a scripted board on virtual time. They
// run the main window's buttons once the event loop gets to them, and are
// turned away, saying why, whenever a click could not be taken; a capture's
// end is told with the page or file it made, or the message it showed.
#include "qt_app.h"
#include "when_shown.h"
#include "workflow_fakes.h"

#include "album/album_folder.h"
#include "config/program_options.h"
#include "scan_image.h"
#include "shell/capture_report.h"
#include "shell/capture_shortcut.h"
#include "shell/program_commands.h"
#include "shell/tray_icon.h"
#include "shell/window_set.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QKeySequenceEdit>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QToolButton>

#include <functional>

using enum r57::ports::BoardState;
using enum r57::ports::BoardDetail;

namespace {

namespace fs = std::filesystem;
using r57::image::Raster;

// Builds the window set, commands and tray the way the program is put together. Members are
// constructed in declaration order: windows needs folder, commands needs windows, tray needs
// commands, lan needs clock, and usb needs drive. The board ports are attached in the constructor
// body, once all of them exist.
class OutsideCommands : public ::testing::Test {
protected:
    OutsideCommands() {
        testApp();
        // Messages and tray refusals go into vectors rather than dialogs, so the tests can read
        // what the user would have been told.
        main.setMessageSink([this](const std::string &m) { messages.push_back(m); });
        windows.boardWorkflows.useBoardPorts(clock, lan, usb);
        windows.boardWorkflows.setCaptureEnded(
            [this](const r57::shell::CaptureEnding &ending) { endings.push_back(ending); });
        // Every grab succeeds with a blank 1024 x 768 raster. That matches the monitor size of the
        // scan the LAN board serves.
        windows.grabMonitor = [](int, Raster &out) {
            out = Raster(1024, 768);
            return 0;
        };
        // The board's scan is generated for the same 1024 x 768 monitor with a red mark, so a
        // capture against it can compose a page.
        r57::boardsim::ScanSpec scan;
        scan.monitorWidth = 1024;
        scan.monitorHeight = 768;
        scan.markColour = {255, 0, 0};
        const std::vector<std::uint8_t> png = r57::boardsim::generateScanPng(scan);
        lan.image.assign(png.begin(), png.end());
        lan.info = {0, 0, 0, 0};
        tray.setRefusalSink([this](const std::string &why) { refusals.push_back(why); });
    }

    // Until startedUp() the tray's capture is refused as still starting. After it, the working
    // values are set to a network board, so board commands go to the LAN port.
    void start() {
        main.show();
        waitFor([this] { return main.startedUp(); });
        ASSERT_TRUE(main.startedUp());
        r57::capture::WorkingValues &v = main.values();
        v.ConnectMode = r57::capture::ConnectionMode::Network;
        v.BoardAddress = "192.168.0.10";
        v.MarkColourIndex = 1;
        v.LastBoardCommandTime = 0;
    }

    // Pumps events until done() holds or 30 s pass. It does not fail by itself, so each caller
    // checks the outcome afterwards.
    static void waitFor(const std::function<bool()> &done) {
        QElapsedTimer waited;
        waited.start();
        while (!done() && waited.elapsed() < 30000)
            QCoreApplication::processEvents();
    }

    r57::testing::TempFolder folder;
    r57::shell::WindowSet windows{folder.path() / "R57Software.ini"};
    r57::shell::MainWindow &main = windows.formMain;
    r57::shell::ProgramCommands commands{windows};
    r57::shell::TrayIcon tray{commands, windows.formSettings, main.optionsFile()};
    r57::testing::FakeClock clock;
    r57::testing::FakeLan lan{clock};
    r57::testing::TempFolder drive;
    r57::testing::FakeUsb usb{drive.path()};
    std::vector<std::string> messages;
    std::vector<std::string> refusals;
    std::vector<r57::shell::CaptureEnding> endings;
};

TEST_F(OutsideCommands, TheTrayMenuRunsTheMainWindowsButtons) {
    // Before start() the main window is not ready, and the command is refused with a "still
    // starting" reason.
    tray.captureAction->trigger();
    ASSERT_EQ(refusals.size(), 1U);
    EXPECT_NE(refusals[0].find("still starting"), std::string::npos) << refusals[0];
    start();

    // The capture is only queued: right after trigger there is no lastCapture yet. A feed asked
    // before the event loop reaches the capture is turned away as "about to start" and is not run
    // later.
    tray.captureAction->trigger();
    EXPECT_FALSE(windows.boardWorkflows.lastCapture()) << "the asker has its answer first";
    tray.feedAction->trigger();
    ASSERT_EQ(refusals.size(), 2U);
    EXPECT_EQ(refusals[1], "A capture is about to start");
    waitFor([this] { return !endings.empty(); });
    ASSERT_EQ(endings.size(), 1U);
    EXPECT_EQ(endings[0].outcome.end, r57::capture::CaptureEnd::Composed);
    EXPECT_TRUE(windows.imageWindow.isVisible());
    // Told by the page it added to today's album.
    const r57::shell::CaptureReport report = r57::shell::reportCapture(endings[0]);
    EXPECT_TRUE(report.composed);
    EXPECT_EQ(report.text, r57::album::pageFolder(endings[0].album, 1).string());
    EXPECT_TRUE(fs::exists(fs::path(report.text) / "page.json")) << report.text;
    EXPECT_EQ(lan.feeds, 0) << "the refused feed was not kept for later";

    // The last command time is cleared and the board reports idle, so the next feed is accepted.
    // The test waits until the LAN port counts it.
    main.values().LastBoardCommandTime = 0;
    lan.statuses = {{Idle, NoDetail, 0, 0, 0}};
    tray.feedAction->trigger();
    waitFor([this] { return lan.feeds > 0; });
    EXPECT_EQ(lan.feeds, 1);

    main.hide();
    tray.showMainAction->trigger();
    EXPECT_TRUE(main.isVisible());

    // Quitting asks about the unsaved capture, as the close button does.
    std::vector<std::string> questions;
    main.setAskYesNo([&questions](const std::string &q) {
        questions.push_back(q);
        return true;
    });
    bool closed = false;
    main.setClosedHandler([&closed] { closed = true; });
    tray.quitAction->trigger();
    waitFor([&closed] { return closed; });
    EXPECT_TRUE(closed);
    EXPECT_EQ(questions.size(), 1U);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(refusals.size(), 2U);
}

TEST_F(OutsideCommands, NothingIsTakenWhileACaptureRunsOrADialogWaits) {
    start();
    // While the capture's progress shows, each asker is turned away.
    whenShown(windows.captureProgress, [this] {
        tray.captureAction->trigger();
        tray.settingsAction->trigger();
    });
    main.scanButton->click();
    waitFor([this] { return !endings.empty(); });
    ASSERT_EQ(refusals.size(), 2U);
    EXPECT_EQ(refusals[0], "A capture is running");
    EXPECT_EQ(refusals[1], "A capture is running");
    // One more pass of the event loop lets anything queued by the refused commands run. The single
    // ending and the hidden settings dialog show that nothing was queued.
    QCoreApplication::processEvents();
    EXPECT_EQ(endings.size(), 1U);
    EXPECT_FALSE(windows.formSettings.isVisible());

    // The settings dialog, opened from the tray, waits for the user: a
    // capture asked for meanwhile names it and is not run after it closes.
    bool settingsShown = false;
    whenShown(windows.formSettings, [&] {
        settingsShown = true;
        tray.captureAction->trigger();
        windows.formSettings.cancelButton->click();
    });
    tray.settingsAction->trigger();
    waitFor([&] { return settingsShown && !windows.formSettings.isVisible(); });
    ASSERT_TRUE(settingsShown);
    ASSERT_EQ(refusals.size(), 3U);
    const std::string title = windows.formSettings.windowTitle().toStdString();
    EXPECT_EQ(refusals[2], "The window \"" + title + "\" is open; close it first");
    QCoreApplication::processEvents();
    EXPECT_EQ(endings.size(), 1U);
}

TEST_F(OutsideCommands, AFailedCaptureIsToldInTheWordsItShowed) {
    start();
    // With no board present the capture fails. The report must repeat the last message shown, word
    // for word, and must not be marked composed.
    lan.present = false;
    tray.captureAction->trigger();
    waitFor([this] { return !endings.empty(); });
    ASSERT_EQ(endings.size(), 1U);
    ASSERT_FALSE(messages.empty());
    const r57::shell::CaptureReport report = r57::shell::reportCapture(endings[0]);
    EXPECT_FALSE(report.composed);
    EXPECT_EQ(report.text, messages.back());
}

TEST(CaptureReport, SaysWhereTheCaptureIsOrWhyThereIsNone) {
    using r57::capture::CaptureEnd;
    const fs::path album = "/data/albums/2026-12-13";
    // Each case gives an ending and the report it must make. An auto-saved file wins over the
    // album page, and the page wins over any messages. A composed capture with neither gives empty
    // text. Failed ends join their messages with newlines, while Cancelled and Declined have texts
    // of their own.
    struct Case {
        CaptureEnd end = CaptureEnd::Composed;
        fs::path autoSaved{};
        int albumPage = 0;
        std::vector<std::string> messages{};
        bool composed = false;
        std::string text{};
    };
    const std::vector<Case> cases = {
        {CaptureEnd::Composed,
         "/lessons/R-57_261213_01.PNG",
         3,
         {},
         true,
         "/lessons/R-57_261213_01.PNG"},
        {CaptureEnd::Composed,
         "",
         3,
         {"saving failed"},
         true,
         r57::album::pageFolder(album, 3).string()},
        {CaptureEnd::Composed, "", 0, {}, true, ""},
        {CaptureEnd::NoBoard,
         "",
         0,
         {"No board.", "Check the cable."},
         false,
         "No board.\nCheck the cable."},
        {CaptureEnd::Cancelled, "", 0, {}, false, "The capture was cancelled."},
        {CaptureEnd::Declined, "", 0, {}, false, "The shown image was kept; nothing was captured."},
    };
    for (const Case &c : cases) {
        r57::shell::CaptureEnding ending;
        ending.outcome.end = c.end;
        ending.outcome.autoSaved = c.autoSaved;
        ending.outcome.albumPage = c.albumPage;
        ending.album = album;
        ending.messages = c.messages;
        const r57::shell::CaptureReport report = r57::shell::reportCapture(ending);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(report.composed, c.composed);
        EXPECT_EQ(report.text, c.text);
    }
}

TEST_F(OutsideCommands, TheTrayIconFollowsTheSettingsWhereTheDesktopHasATray) {
    start();
    r57::config::SettingsDialog &dialog = windows.formSettings;
    // The offscreen desktop has no tray: the box says so and changes nothing.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    dialog.show();
    EXPECT_FALSE(dialog.trayCheckBox->isEnabled());
    EXPECT_FALSE(dialog.trayCheckBox->toolTip().isEmpty());
    dialog.okButton->click();
    EXPECT_FALSE(tray.shown());

    // With a tray, OK keeps the choice in the options file and the icon
    // follows it at once.
    const fs::path options = r57::config::optionsFileFor(folder.path() / "R57Software.ini");
    // The dialog and the tray each get their own availability hook, so both must be switched
    // together. OK then stores showTrayIcon and shows the icon immediately.
    dialog.setTrayAvailable([] { return true; });
    tray.setTrayAvailable([] { return true; });
    dialog.show();
    EXPECT_TRUE(dialog.trayCheckBox->isEnabled());
    EXPECT_FALSE(dialog.trayCheckBox->isChecked()) << "off by default";
    dialog.trayCheckBox->setChecked(true);
    dialog.okButton->click();
    EXPECT_TRUE(r57::config::loadProgramOptions(options).showTrayIcon);
    EXPECT_TRUE(tray.shown());

    // The tray gone, the choice stays for when it is back; no icon meanwhile.
    dialog.setTrayAvailable([] { return false; });
    tray.setTrayAvailable([] { return false; });
    dialog.show();
    EXPECT_TRUE(dialog.trayCheckBox->isChecked());
    dialog.okButton->click();
    EXPECT_TRUE(r57::config::loadProgramOptions(options).showTrayIcon);
    EXPECT_FALSE(tray.shown());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(OutsideCommands, TheShortcutsKeysAreTriedBeforeTheyAreKept) {
    start();
    r57::config::SettingsDialog &dialog = windows.formSettings;
    const fs::path options = r57::config::optionsFileFor(folder.path() / "R57Software.ini");

    // The offscreen desktop is no X11 session: no shortcut of our own, and
    // the page says how to bind the command instead.
    r57::shell::CaptureShortcut shortcut(commands, dialog, main.optionsFile());
    ASSERT_EQ(shortcut.way(), r57::shell::CaptureShortcut::Way::None);
    EXPECT_TRUE(shortcut.tryKeys(true, QStringLiteral("Ctrl+Alt+S")).has_value());
    // The hooks are, in order: whether a way exists, trying keys (nullopt on success, else the
    // reason), and the state text.
    dialog.setShortcutHooks(
        {[&shortcut] { return shortcut.way() != r57::shell::CaptureShortcut::Way::None; },
         [&shortcut](bool on, const QString &keys) { return shortcut.tryKeys(on, keys); },
         [&shortcut] { return shortcut.state(); }});
    dialog.show();
    EXPECT_FALSE(dialog.shortcutCheckBox->isEnabled());
    EXPECT_TRUE(dialog.shortcutStateLabel->text().contains(QStringLiteral("--capture")) ||
                dialog.shortcutStateLabel->text().contains(QStringLiteral("command below")))
        << dialog.shortcutStateLabel->text().toStdString();
    dialog.okButton->click();
    EXPECT_FALSE(r57::config::loadProgramOptions(options).captureShortcutOn);

    // Where the desktop has a way, OK tries the keys first: keys another
    // program holds keep the dialog open with the reason, and nothing is kept.
    std::vector<std::pair<bool, std::string>> tried;
    dialog.setShortcutHooks(
        {[] { return true; },
         [&tried](bool on, const QString &keys) -> std::optional<QString> {
             tried.emplace_back(on, keys.toStdString());
             if (keys == QStringLiteral("Ctrl+Alt+P"))
                 return QStringLiteral("Ctrl+Alt+P is taken by another program.");
             return std::nullopt;
         },
         [] { return QStringLiteral("Ctrl+Alt+S captures from any program."); }});
    dialog.show();
    ASSERT_TRUE(dialog.shortcutCheckBox->isEnabled());
    EXPECT_FALSE(dialog.shortcutCheckBox->isChecked()) << "off by default";
    EXPECT_FALSE(dialog.shortcutEdit->isEnabled());
    dialog.shortcutCheckBox->setChecked(true);
    dialog.shortcutEdit->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+P")));
    // The refused keys are tried once. The reason goes through the message sink, the dialog stays
    // open, and the option stays off.
    dialog.okButton->click();
    ASSERT_EQ(tried.size(), 1U);
    EXPECT_EQ(tried[0], std::make_pair(true, std::string("Ctrl+Alt+P")));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Ctrl+Alt+P is taken by another program.");
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays for other keys";
    EXPECT_FALSE(r57::config::loadProgramOptions(options).captureShortcutOn);

    dialog.shortcutEdit->setKeySequence(QKeySequence(QStringLiteral("Ctrl+Alt+S")));
    // Accepted keys close the dialog and store both the on flag and the key text in portable form.
    dialog.okButton->click();
    EXPECT_FALSE(dialog.isVisible());
    const r57::config::ProgramOptions kept = r57::config::loadProgramOptions(options);
    EXPECT_TRUE(kept.captureShortcutOn);
    EXPECT_EQ(kept.captureShortcut, "Ctrl+Alt+S");

    // Shown again: the keys, and where the shortcut stands. OK without a
    // change tries nothing.
    dialog.show();
    EXPECT_EQ(dialog.shortcutEdit->keySequence().toString(QKeySequence::PortableText),
              QStringLiteral("Ctrl+Alt+S"));
    EXPECT_EQ(dialog.shortcutStateLabel->text(),
              QStringLiteral("Ctrl+Alt+S captures from any program."));
    dialog.okButton->click();
    EXPECT_EQ(tried.size(), 2U);
}

TEST_F(OutsideCommands, TheTextTabListsTheInstalledLanguagesAndKeepsTheChoice) {
    start();
    r57::config::SettingsDialog &dialog = windows.formSettings;
    const fs::path options = r57::config::optionsFileFor(folder.path() / "R57Software.ini");
    // Finds a list row by the language code stored in its user role. It returns null when no row
    // carries that code.
    const auto item = [&](const QString &name) -> QListWidgetItem * {
        for (int i = 0; i < dialog.textLanguageList->count(); ++i) {
            if (dialog.textLanguageList->item(i)->data(Qt::UserRole).toString() == name)
                return dialog.textLanguageList->item(i);
        }
        return nullptr;
    };
    dialog.show();
    EXPECT_TRUE(dialog.textCheckBox->isChecked()) << "on by default";
    // Set-up installs English and German.
    ASSERT_NE(item("eng"), nullptr);
    ASSERT_NE(item("deu"), nullptr);
    EXPECT_EQ(item("osd"), nullptr) << "the orientation data is no language";
    EXPECT_EQ(item("eng")->checkState(), Qt::Checked);
    EXPECT_EQ(item("deu")->text(), QStringLiteral("German (deu)"));
    EXPECT_EQ(item("deu")->checkState(), Qt::Unchecked);
    item("deu")->setCheckState(Qt::Checked);
    dialog.okButton->click();
    // The checked codes are stored joined by '+'.
    EXPECT_EQ(r57::config::loadProgramOptions(options).recognitionLanguages, "deu+eng");

    // Switched off, and a language whose data is gone: listed with its package.
    r57::config::ProgramOptions stored = r57::config::loadProgramOptions(options);
    stored.recognitionLanguages = "eng+xyz";
    ASSERT_FALSE(r57::config::storeProgramOptions(options, stored));
    dialog.show();
    // A code whose data is not installed is still listed, with the package that would supply it
    // named in its text.
    ASSERT_NE(item("xyz"), nullptr);
    EXPECT_TRUE(item("xyz")->text().contains("tesseract-ocr-xyz"))
        << item("xyz")->text().toStdString();
    // Unchecking text recognition disables the list. OK stores recogniseText as false but keeps
    // the language string unchanged.
    dialog.textCheckBox->setChecked(false);
    EXPECT_FALSE(dialog.textLanguageList->isEnabled());
    dialog.okButton->click();
    EXPECT_FALSE(r57::config::loadProgramOptions(options).recogniseText);
    EXPECT_EQ(r57::config::loadProgramOptions(options).recognitionLanguages, "eng+xyz");
    EXPECT_TRUE(messages.empty()) << messages.front();
}

} // namespace
