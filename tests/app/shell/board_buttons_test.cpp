// The scan and feed buttons of the whole program, built as main() builds
// it, with a scripted board on virtual time in place of the board library
// and a painted screen in place of the projector's.
#include "qt_app.h"
#include "when_shown.h"
#include "workflow_fakes.h"

#include "album/album_library.h"
#include "config/program_options.h"
#include "gui/image/layered_view.h"
#include "image/window_model/projection_handles.h"
#include "ports/usb_protocol.h"
#include "scan_image.h"
#include "shell/window_set.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>

// The board statuses of the tables below.
using enum r57::ports::BoardState;
using enum r57::ports::BoardDetail;

namespace {

namespace fs = std::filesystem;
using r57::image::Raster;

// The projector as the board sees it: 1024 x 768 with red marks.
r57::boardsim::ScanSpec projectorScan() {
    r57::boardsim::ScanSpec spec;
    spec.monitorWidth = 1024;
    spec.monitorHeight = 768;
    spec.markColour = {255, 0, 0};
    return spec;
}

class BoardButtons : public ::testing::Test {
protected:
    BoardButtons() {
        testApp();
        main.setMessageSink([this](const std::string &m) { messages.push_back(m); });
        windows.boardWorkflows.useBoardPorts(clock, lan, usb);
        windows.grabMonitor = [this](int, Raster &out) {
            ++grabs;
            out = Raster(1024, 768);
            for (int y = 0; y < out.height(); ++y) {
                for (int x = 0; x < out.width(); ++x) {
                    out.setPixel(x, y, {40, static_cast<std::uint8_t>(x / 4), 160});
                }
            }
            return 0;
        };
        const std::vector<std::uint8_t> png = r57::boardsim::generateScanPng(projectorScan());
        lan.image.assign(png.begin(), png.end());
        lan.info = {0, 0, 0, 0}; // no header or footer: the composed view, not strips
    }

    // Shows the main window and lets the start-up completion arrive.
    void start() {
        main.show();
        QElapsedTimer waited;
        waited.start();
        while (!main.keepVisibleTimer().isActive() && waited.elapsed() < 30000) {
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(main.keepVisibleTimer().isActive());
        r57::capture::WorkingValues &v = main.values();
        v.ConnectMode = r57::capture::ConnectionMode::Network;
        v.BoardAddress = "192.168.0.10";
        v.MarkColourIndex = 1; // red
        v.LastBoardCommandTime = 0;
    }

    // While a dialog is shown the main window must be out of reach.
    void expectMainWindowDetached() {
        EXPECT_FALSE(main.MainButtonsEnabled());
        EXPECT_FALSE(main.keepVisibleTimer().isActive());
    }

    void expectMainWindowBack() {
        EXPECT_TRUE(main.MainButtonsEnabled());
        EXPECT_TRUE(main.keepVisibleTimer().isActive());
        EXPECT_TRUE(main.isVisible());
        EXPECT_FALSE(windows.captureProgress.isVisible());
        EXPECT_FALSE(windows.feedProgress.isVisible());
        EXPECT_FALSE(windows.boardWorkflows.running());
        EXPECT_EQ(lan.activeCaptures(), 0);
    }

    r57::testing::TempFolder folder;
    r57::shell::WindowSet windows{folder.path() / "R57Software.ini"};
    r57::shell::MainWindow &main = windows.formMain;
    r57::testing::FakeClock clock;
    r57::testing::FakeLan lan{clock};
    r57::testing::TempFolder drive;
    r57::testing::FakeUsb usb{drive.path()};
    std::vector<std::string> messages;
    int grabs = 0;
};

TEST_F(BoardButtons, ScanButtonOpensTheComposedCaptureAndGivesTheMainWindowBack) {
    start();
    std::string title;
    whenShown(windows.captureProgress, [&] {
        title = windows.captureProgress.windowTitle().toStdString();
        expectMainWindowDetached();
    });
    main.scanButton->click();

    ASSERT_TRUE(windows.boardWorkflows.lastCapture());
    EXPECT_EQ(windows.boardWorkflows.lastCapture()->end, r57::capture::CaptureEnd::Composed);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(title, "Acquiring image is in progress 0% Completed.");
    EXPECT_EQ(grabs, 1);
    EXPECT_EQ(main.LabelDevice->text(), "Glyphboard R-57 ");

    r57::image::ImageWindow &image = windows.imageWindow;
    EXPECT_TRUE(image.isVisible());
    EXPECT_TRUE(image.boardView->hasLayerImage(r57::image::kProjectionLayer));
    EXPECT_TRUE(image.statusText().isEmpty()) << "all four marks found";
    Raster merged;
    ASSERT_EQ(image.ComposeLayers(merged), 0);
    EXPECT_EQ(merged.width(), 2400);
    // The screenshot lies inside the projected area: the middle of the
    // sheet shows its colours, not the paper's.
    const r57::boardsim::PointF centre =
        r57::boardsim::monitorToScan(projectorScan(), {512.0, 384.0});
    const auto pixel = merged.pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
    EXPECT_EQ(pixel.r, 40);
    EXPECT_EQ(pixel.b, 160);

    expectMainWindowBack();
    EXPECT_FALSE(fs::exists(folder.path() / r57::usb::BoardImageName)) << "received file left";
}

TEST_F(BoardButtons, AScanIsSavedAutomaticallyUnderAFreshNameWhenTheOptionsSaySo) {
    start();
    const fs::path options = r57::config::optionsFileFor(folder.path() / "R57Software.ini");
    r57::config::ProgramOptions chosen;
    chosen.keepCapturesInAlbum = false;
    chosen.saveEveryCapture = true;
    chosen.autoSaveFolder = folder.path() / "lesson";
    chosen.autoSaveType = "png";
    ASSERT_FALSE(r57::config::storeProgramOptions(options, chosen));

    std::vector<fs::path> saved;
    for (int i = 0; i < 2; ++i) {
        main.values().LastBoardCommandTime = 0;
        main.scanButton->click();
        const auto &outcome = windows.boardWorkflows.lastCapture();
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->end, r57::capture::CaptureEnd::Composed);
        saved.push_back(outcome->autoSaved);
    }
    ASSERT_EQ(saved.size(), 2U);
    EXPECT_NE(saved[0], saved[1]);
    for (const fs::path &file : saved) {
        EXPECT_EQ(file.parent_path(), chosen.autoSaveFolder);
        EXPECT_EQ(file.extension(), ".PNG");
        EXPECT_EQ(file.filename().string().rfind("R-57_", 0), 0U) << file;
        EXPECT_GT(fs::file_size(file), 1000U);
    }
    // The window counts the shown capture as saved there and says so.
    r57::image::ImageWindow &image = windows.imageWindow;
    EXPECT_EQ(image.SavedFileName(), saved[1].string());
    EXPECT_FALSE(image.imageUnsaved());
    EXPECT_TRUE(image.statusText().contains(QString::fromStdString(saved[1].string())));
    EXPECT_TRUE(messages.empty()) << messages.front();

    // A folder that can't be made costs the capture nothing but the file.
    chosen.autoSaveFolder = saved[0] / "not-a-folder";
    ASSERT_FALSE(r57::config::storeProgramOptions(options, chosen));
    main.values().LastBoardCommandTime = 0;
    main.scanButton->click();
    EXPECT_EQ(windows.boardWorkflows.lastCapture()->end, r57::capture::CaptureEnd::Composed);
    EXPECT_FALSE(windows.boardWorkflows.lastCapture()->autoSaveError.empty());
    ASSERT_EQ(messages.size(), 1U);
    EXPECT_EQ(messages[0].rfind("The capture could not be saved automatically.", 0), 0U)
        << messages[0];
    EXPECT_TRUE(image.imageUnsaved());
}

TEST_F(BoardButtons, AScanJoinsTodaysAlbumUnlessTheOptionsFileKeepsNone) {
    start();
    std::vector<std::string> questions;
    main.setAskYesNo([&](const std::string &q) {
        questions.push_back(q);
        return true;
    });
    main.scanButton->click();
    ASSERT_TRUE(windows.boardWorkflows.lastCapture());
    EXPECT_EQ(windows.boardWorkflows.lastCapture()->end, r57::capture::CaptureEnd::Composed);
    const fs::path albums = r57::album::albumsFolder(folder.path());
    std::vector<r57::album::AlbumSummary> list = r57::album::listAlbums(albums);
    ASSERT_EQ(list.size(), 1U);
    EXPECT_EQ(list[0].pages, 1);
    // Adjustments in the image window go to that page; the album window
    // turns to its album.
    EXPECT_EQ(windows.imageWindow.albumPage(), (r57::image::AlbumPage{list[0].folder, 1}));
    EXPECT_EQ(windows.albumWindow.album(), list[0].folder);

    // Read at each capture: turned off, the next one is shown and kept nowhere.
    ASSERT_FALSE(r57::config::storeProgramOptions(
        r57::config::optionsFileFor(folder.path() / "R57Software.ini"), {false}));
    main.values().LastBoardCommandTime = 0;
    main.scanButton->click();
    EXPECT_EQ(windows.boardWorkflows.lastCapture()->end, r57::capture::CaptureEnd::Composed);
    EXPECT_EQ(r57::album::listAlbums(albums).at(0).pages, 1);
    EXPECT_FALSE(windows.imageWindow.albumPage());
    EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(BoardButtons, FeedButtonShowsTheFeedDialogUntilTheBoardIsIdle) {
    start();
    lan.statuses = {{Idle, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}};
    whenShown(windows.feedProgress, [&] {
        EXPECT_EQ(windows.feedProgress.windowTitle(), "Sheet-scroll is in progress...");
        expectMainWindowDetached();
        lan.statuses = {{Idle, NoDetail, 0, 0, 0}};
    });
    main.feedButton->click();
    EXPECT_EQ(lan.feeds, 1);
    EXPECT_TRUE(messages.empty());
    expectMainWindowBack();

    // A second press within two seconds (of the board's clock) is ignored.
    main.feedButton->click();
    EXPECT_EQ(lan.feeds, 1);
}

} // namespace
