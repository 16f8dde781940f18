// The image window on the offscreen platform (a 1920 x 1080 primary screen
// from two_screens.json): a scan opened as a capture, then adjusted by
// synthetic mouse and key events on the real display.
#include "qt_app.h"

#include "config/ini_file_io.h"
#include "gui/image/image_window.h"
#include "gui/image/layered_view.h"
#include "gui/output/save_controller.h"
#include "image/window_model/projection_handles.h"
#include "image_files.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <optional>
#include <string>
#include <vector>

namespace r57::image {
namespace {

// Marks of a 1024 x 768 projector screen on a 2400 x 1800 scan.
constexpr int kLeft = 300, kTop = 250, kRight = 2100, kBottom = 1600;

std::filesystem::path writeScan(const r57::testing::TempFolder &dir, bool withTopRightMark) {
    Raster board = r57::testing::makePaper(2400, 1800);
    r57::testing::drawMarks(board, kLeft, kTop, kRight, kBottom, 48, 7, 1, 30);
    if (!withTopRightMark) {
        for (int y = kTop + 20; y < kTop + 90; ++y)
            for (int x = kRight - 60; x < kRight; ++x)
                board.setPixel(x, y, {240, 240, 240});
    }
    test::PngSpec spec;
    spec.width = board.width();
    spec.height = board.height();
    for (int y = 0; y < board.height(); ++y)
        spec.pixels.insert(spec.pixels.end(), board.row(y), board.row(y) + 3 * board.width());
    const auto path = dir.path() / "scan.png";
    test::writeBytes(path, test::encodePng(spec));
    return path;
}

class ImageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        testApp();
        config::LoadIniSettings(m_settings, m_dir.path() / "absent.ini");
        m_window = std::make_unique<ImageWindow>(m_settings);
        ImageWindowHost host;
        host.inputs = [this] {
            ImageWindowInputs in;
            in.MarkColourIndex = 1;
            in.ModelVariant = m_variant;
            return in;
        };
        host.askYesNo = [this](const std::string &q) {
            m_questions.push_back(q);
            return m_answer;
        };
        host.showMessage = [this](const std::string &m) { m_messages.push_back(m); };
        m_window->setHost(std::move(host));
    }

    int open(bool withTopRightMark = true) {
        m_window->setScreenshot(r57::testing::makePattern(1024, 768));
        return m_window->openBoardFile(writeScan(m_dir, withTopRightMark));
    }

    LayeredView &view() { return *m_window->boardView; }
    QPoint at(Point image) { return view().toWidget({image.x, image.y}); }
    const ProjectionAdjuster &adjuster() { return m_window->adjuster(); }

    void drag(Point from, Point to) {
        QTest::mousePress(&view(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(&view(), at(to));
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, at(to));
    }

    void waitForRewarps() {
        QElapsedTimer clock;
        clock.start();
        while (m_window->rewarpRunning() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(m_window->rewarpRunning());
    }

    r57::testing::TempFolder m_dir;
    config::IniSettings m_settings;
    std::unique_ptr<ImageWindow> m_window;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_messages;
    bool m_answer = false;
    char m_variant = 0;
};

TEST_F(ImageWindowTest, ShowsTheComposedCaptureAtTheFittedSize) {
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(view().size(), QSize(1122, 841));
    EXPECT_EQ(m_window->size(), QSize(1142, 951));
    // Not a wide board: save, full screen and print in a row of three.
    EXPECT_FALSE(m_window->aspectButton->isVisible());
    EXPECT_EQ(m_window->fullScreenButton->pos(), QPoint(38, 3));
    EXPECT_EQ(m_window->printButton->pos(), QPoint(76, 3));
    EXPECT_TRUE(m_window->statusText().isEmpty());
    EXPECT_TRUE(view().hasLayerImage(kProjectionLayer));
    EXPECT_FALSE(view().layerShown(kHandleTopLeft)) << "handles wait for a press";
    EXPECT_TRUE(m_window->SavedFileName().empty());

    Raster merged;
    ASSERT_EQ(m_window->ComposeLayers(merged), 0);
    EXPECT_EQ(merged.width(), 2400);
}

TEST_F(ImageWindowTest, AWideBoardSwitchesItsAspectAndTheLayoutFollows) {
    m_variant = 'W';
    ASSERT_EQ(open(), 0);
    // Save, aspect, full screen and print in a row of four.
    EXPECT_TRUE(m_window->aspectButton->isVisible());
    EXPECT_EQ(m_window->aspectButton->pos(), QPoint(38, 3));
    EXPECT_EQ(m_window->printButton->pos(), QPoint(114, 3));
    const QSize wide = view().size();
    m_window->aspectButton->click();
    EXPECT_TRUE(m_window->model().AspectSqueezed());
    // Squeezed to three quarters of the width at the same height.
    EXPECT_EQ(view().height(), wide.height());
    EXPECT_NEAR(view().width(), wide.width() * 3 / 4, 2);
    m_window->aspectButton->click();
    EXPECT_EQ(view().size(), wide);
}

TEST_F(ImageWindowTest, AUserResizeLaysTheDisplayOutWhenItEnds) {
    ASSERT_EQ(open(), 0);
    m_window->resize(700, m_window->height());
    QElapsedTimer clock;
    clock.start();
    while (view().width() > 700 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The width follows the window (its panel less 10), the height keeps the
    // image's ratio, and the window is sized around the display.
    EXPECT_EQ(view().width(), 700 - 10);
    EXPECT_EQ(view().height(), view().width() * 3 / 4);
    EXPECT_EQ(m_window->size(), QSize(view().width() + 20, view().height() + 110));

    // Too small a window snaps back to 130 x 90.
    m_window->resize(100, 60);
    clock.restart();
    while (m_window->width() != 130 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(m_window->size(), QSize(130, 90));
}

TEST_F(ImageWindowTest, AMissingMarkIsNamedInTheStatusLine) {
    ASSERT_EQ(open(false), 0);
    EXPECT_EQ(m_window->statusText().toStdString(),
              "Top right mark not found: the default area is shown; drag the handles to fit");
}

TEST_F(ImageWindowTest, MouseAdjustmentReshapesOnceAndUndoes) {
    ASSERT_EQ(open(), 0);
    const Point inside{1200, 900};
    const ProjectionCorners detected = adjuster().corners();

    // A right click inside hides the handles, a left click shows them.
    QTest::mouseClick(&view(), Qt::RightButton, {}, at(inside));
    EXPECT_FALSE(view().layerShown(kHandleTopLeft));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, at(inside));
    EXPECT_TRUE(view().layerShown(kHandleTopLeft));
    EXPECT_EQ(m_window->rewarpsStarted(), 0) << "a click is no reshape";

    // The bottom-right corner 40 image pixels out: within a fifth of the edges.
    const Point corner = adjuster().corners().p[2];
    const Point handle = adjuster().handles().at(kHandleBottomRight);
    drag({handle.x + 9, handle.y + 9}, {corner.x + 40, corner.y + 30});
    ASSERT_EQ(m_window->rewarpsStarted(), 1);
    waitForRewarps();
    EXPECT_EQ(m_window->rewarpsApplied(), 1);
    const ProjectionCorners reshaped = adjuster().corners();
    EXPECT_NE(reshaped, detected);
    EXPECT_NEAR(reshaped.p[2].x, corner.x + 40, 3);
    EXPECT_EQ(view().layerSize(kProjectionLayer).width(),
              reshaped.p[2].x - std::min(reshaped.p[0].x, reshaped.p[3].x));

    // Far beyond a fifth of the edge: rejected, nothing warped.
    const Point handle2 = adjuster().handles().at(kHandleBottomRight);
    drag({handle2.x + 9, handle2.y + 9}, {reshaped.p[2].x + 600, reshaped.p[2].y});
    EXPECT_EQ(m_window->rewarpsStarted(), 1);
    EXPECT_EQ(adjuster().corners(), reshaped);

    // Undo returns the exact corners the capture had, with one more warp.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(adjuster().corners(), detected);
    waitForRewarps();
    EXPECT_EQ(m_window->rewarpsStarted(), 2);
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(adjuster().corners(), reshaped);
    waitForRewarps();
}

TEST_F(ImageWindowTest, MovingTheProjectionFollowsThePointer) {
    ASSERT_EQ(open(), 0);
    const Point before = adjuster().projectionPosition();
    // The display is shrunk: the image points the pointer really reports.
    const QPoint delta = view().toImage(at({1150, 870})) - view().toImage(at({1200, 900}));
    drag({1200, 900}, {1150, 870});
    const QPoint after(before.x + delta.x(), before.y + delta.y());
    EXPECT_EQ(adjuster().projectionPosition(), (Point{after.x(), after.y()}));
    EXPECT_EQ(view().layerPosition(kProjectionLayer), after);
    EXPECT_EQ(m_window->rewarpsStarted(), 0) << "a move needs no warp";
}

TEST_F(ImageWindowTest, ClosingAnUnsavedImageAsksFirst) {
    ASSERT_EQ(open(), 0);
    m_answer = false;
    m_window->close();
    EXPECT_TRUE(m_window->isVisible()) << "No keeps the window and its image";
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0], m_settings.MsgFileNotSave);
    EXPECT_TRUE(view().hasBaseImage());

    m_answer = true;
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_FALSE(view().hasBaseImage());

    // A saved image closes without a question.
    ASSERT_EQ(open(), 0);
    m_window->setSavedFileName("/tmp/R-57_261212_01.JPG");
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_questions.size(), 2u);
}

TEST_F(ImageWindowTest, AnAdjustmentAfterASaveMakesTheImageUnsavedAgain) {
    ASSERT_EQ(open(), 0);
    const std::filesystem::path file = m_dir.path() / "R-57_261212_01.PNG";
    m_window->saveController().setDialog(
        [&](const output::SaveDialogRequest &, const output::SaveDialogModel &) {
            return std::optional<output::SaveDialogChoice>({file, 2});
        });
    m_window->saveButton->click();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_FALSE(m_window->imageUnsaved());
    EXPECT_EQ(m_window->statusText(), QString("Saved to ") + QString::fromStdString(file.string()));
    EXPECT_FALSE(m_window->statusProgress->isVisible()) << "no work runs";

    // The projection moved: closing asks, and No keeps it.
    drag({1200, 900}, {1150, 870});
    EXPECT_TRUE(m_window->imageUnsaved());
    m_answer = false;
    m_window->close();
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(m_questions, std::vector<std::string>{m_settings.MsgFileNotSave});

    // Undone, it is what the file holds again.
    QTest::keyClick(m_window.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(m_window->imageUnsaved());
    // Saved once more after a reshape: the same file, nothing unsaved.
    const Point handle = adjuster().handles().at(kHandleBottomRight);
    drag({handle.x + 9, handle.y + 9}, {handle.x + 40, handle.y + 30});
    waitForRewarps();
    EXPECT_TRUE(m_window->imageUnsaved());
    m_window->saveButton->click();
    EXPECT_FALSE(m_window->imageUnsaved());
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_questions.size(), 1u);
}

TEST_F(ImageWindowTest, LoadFailuresKeepTheShownImage) {
    ASSERT_EQ(open(), 0);
    EXPECT_EQ(m_window->openBoardFile(m_dir.path() / "absent.png"), kLoadFailed);
    test::writeBytes(m_dir.path() / "text.png", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(m_window->openBoardFile(m_dir.path() / "text.png"), kLoadNoImage);
    EXPECT_TRUE(view().hasLayerImage(kProjectionLayer));
}

} // namespace
} // namespace r57::image
