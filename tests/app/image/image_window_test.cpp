// The image window on the offscreen platform (a 1920 x 1080 primary screen
// from two_screens.json): a scan opened as a capture, then adjusted by
// synthetic mouse and key events on the real display.
#include "qt_app.h"

#include "config/ini_file_io.h"
#include "desktop_tool_stub.h"
#include "gui/image/image_window.h"
#include "gui/image/layered_view.h"
#include "gui/output/save_controller.h"
#include "gui/qt_raster/raster_qimage.h"
#include "gui/share/desktop_handoff.h"
#include "image/window_model/projection_handles.h"
#include "image_files.h"
#include "scoped_env.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QImageReader>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

namespace r57::image {
namespace {

// Marks of a 1024 x 768 projector screen on a 2400 x 1800 scan.
constexpr int kLeft = 300, kTop = 250, kRight = 2100, kBottom = 1600;

// Builds a 2400 x 1800 synthetic scan with projector marks at the k-constants, optionally hides
// the top-right mark, and writes it as PNG into the test's folder. Every call writes the same
// scan.png, so a second open() in one test rereads a freshly written file under the same name.
std::filesystem::path writeScan(const r57::testing::TempFolder &dir, bool withTopRightMark) {
    Raster board = r57::testing::makePaper(2400, 1800);
    r57::testing::drawMarks(board, kLeft, kTop, kRight, kBottom, 48, 7, 1, 30);
    // Without the top-right mark, a 60 x 70 block just inside that corner (x from kRight - 60, y
    // from kTop + 20) is painted light grey. AMissingMarkIsNamedInTheStatusLine depends on this to
    // get its status message.
    if (!withTopRightMark) {
        for (int y = kTop + 20; y < kTop + 90; ++y)
            for (int x = kRight - 60; x < kRight; ++x)
                board.setPixel(x, y, {240, 240, 240});
    }
    // The PNG spec takes packed RGB rows from top to bottom. Each raster row gives 3 * width
    // bytes, so a 2400-wide scan adds 7200 bytes per row.
    test::PngSpec spec;
    spec.width = board.width();
    spec.height = board.height();
    for (int y = 0; y < board.height(); ++y)
        spec.pixels.insert(spec.pixels.end(), board.row(y), board.row(y) + 3 * board.width());
    const auto path = dir.path() / "scan.png";
    test::writeBytes(path, test::encodePng(spec));
    return path;
}

// Each test gets its own temp folder, settings loaded from a file that is never created, and a
// fresh window. The window's host callbacks read and record fixture fields, so a test steers a
// later answer or board variant by setting m_answer or m_variant before the call that needs it.
class ImageWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The Qt application must exist before any widget is built.
        testApp();
        // The ini path is never written, so the settings are whatever LoadIniSettings produces for
        // a missing file. Tests later compare questions against m_settings.MsgFileNotSave taken
        // from here.
        config::LoadIniSettings(m_settings, m_dir.path() / "absent.ini");
        m_window = std::make_unique<ImageWindow>(m_settings);
        ImageWindowHost host;
        // The window calls this lambda when it needs inputs, so m_variant is read at that moment
        // and not at SetUp. That is why setting 'W' before open() gives a wide board.
        host.inputs = [this] {
            ImageWindowInputs in;
            in.MarkColourIndex = 1;
            in.ModelVariant = m_variant;
            return in;
        };
        // Each question is recorded and answered with m_answer as it stands when asked. Tests
        // count m_questions to tell whether a close or a reopen asked first.
        host.askYesNo = [this](const std::string &q) {
            m_questions.push_back(q);
            return m_answer;
        };
        host.showMessage = [this](const std::string &m) { m_messages.push_back(m); };
        m_window->setHost(std::move(host));
    }

    // The 1024 x 768 screenshot matches the projector screen that the scan's marks frame, and it
    // is set before the scan is opened. Returns openBoardFile's code, which is 0 on success in
    // these tests.
    int open(bool withTopRightMark = true) {
        m_window->setScreenshot(r57::testing::makePattern(1024, 768));
        return m_window->openBoardFile(writeScan(m_dir, withTopRightMark));
    }

    LayeredView &view() { return *m_window->boardView; }
    // Maps image coordinates to widget coordinates for synthetic mouse events. The display is
    // shrunk (1122 pixels for 2400), so several image points share one widget pixel; tests
    // therefore measure movement with toImage of the mapped points.
    QPoint at(Point image) { return view().toWidget({image.x, image.y}); }
    const ProjectionAdjuster &adjuster() { return m_window->adjuster(); }

    // A drag is one press, a single move and a release, so the whole displacement reaches the
    // window in one move event.
    void drag(Point from, Point to) {
        QTest::mousePress(&view(), Qt::LeftButton, {}, at(from));
        QTest::mouseMove(&view(), at(to));
        QTest::mouseRelease(&view(), Qt::LeftButton, {}, at(to));
    }

    // Spins the event loop in 20 ms slices until no rewarp runs, for at most 20 seconds. The
    // closing ASSERT fails the test on timeout, but it returns only from this helper, so the
    // caller carries on.
    void waitForRewarps() {
        QElapsedTimer clock;
        clock.start();
        while (m_window->rewarpRunning() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(m_window->rewarpRunning());
    }

    // Members are destroyed in reverse order, so the window goes before the settings it was built
    // from and before the temp folder holding the scan.
    r57::testing::TempFolder m_dir;
    config::IniSettings m_settings;
    std::unique_ptr<ImageWindow> m_window;
    std::vector<std::string> m_questions;
    std::vector<std::string> m_messages;
    bool m_answer = false;
    // 0 gives an ordinary board and 'W' a wide one in these tests.
    char m_variant = 0;
};

TEST_F(ImageWindowTest, ShowsTheComposedCaptureAtTheFittedSize) {
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(m_window->isVisible());
    // 1122 / 2400 and 841 / 1800 keep the scan's 4:3 ratio, with 1122 * 3 / 4 = 841.5 truncated to
    // 841.
    EXPECT_EQ(view().size(), QSize(1122, 841));
    // The window is the display plus 20 in width and 110 in height, the same margins the resize
    // test checks.
    EXPECT_EQ(m_window->size(), QSize(1142, 951));
    // Not a wide board: save, full screen and print in a row of three.
    EXPECT_FALSE(m_window->aspectButton->isVisible());
    // Buttons sit 38 pixels apart along y 3, so with the aspect button hidden, full screen takes x
    // 38 and print x 76.
    EXPECT_EQ(m_window->fullScreenButton->pos(), QPoint(38, 3));
    EXPECT_EQ(m_window->printButton->pos(), QPoint(76, 3));
    EXPECT_TRUE(m_window->statusText().isEmpty());
    EXPECT_TRUE(view().hasLayerImage(kProjectionLayer));
    EXPECT_FALSE(view().layerShown(kHandleTopLeft)) << "handles wait for a press";
    EXPECT_TRUE(m_window->SavedFileName().empty());

    Raster merged;
    // Composing works at scan resolution, so the merged raster is 2400 wide and not the displayed
    // 1122.
    ASSERT_EQ(m_window->ComposeLayers(merged), 0);
    EXPECT_EQ(merged.width(), 2400);
}

TEST_F(ImageWindowTest, AWideBoardSwitchesItsAspectAndTheLayoutFollows) {
    m_variant = 'W';
    ASSERT_EQ(open(), 0);
    // Save, aspect, full screen and print in a row of four.
    EXPECT_TRUE(m_window->aspectButton->isVisible());
    // The visible aspect button takes slot 38, which pushes print three steps along to 114.
    EXPECT_EQ(m_window->aspectButton->pos(), QPoint(38, 3));
    EXPECT_EQ(m_window->printButton->pos(), QPoint(114, 3));
    const QSize wide = view().size();
    m_window->aspectButton->click();
    EXPECT_TRUE(m_window->model().AspectSqueezed());
    // Squeezed to three quarters of the width at the same height.
    EXPECT_EQ(view().height(), wide.height());
    // The squeezed width is rounded, so a 2-pixel tolerance is allowed; from 1122 the target is
    // about 841.
    EXPECT_NEAR(view().width(), wide.width() * 3 / 4, 2);
    m_window->aspectButton->click();
    EXPECT_EQ(view().size(), wide);
}

TEST_F(ImageWindowTest, AUserResizeLaysTheDisplayOutWhenItEnds) {
    ASSERT_EQ(open(), 0);
    // The layout follows only once the resize has ended, so the loop keeps processing events until
    // the display is narrower than 700, for at most 5 seconds.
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
    // open(false) greys out the top-right mark, so detection falls back to the default area.
    ASSERT_EQ(open(false), 0);
    EXPECT_EQ(m_window->statusText().toStdString(),
              "Top right mark not found: the default area is shown; drag the handles to fit");
}

TEST_F(ImageWindowTest, MouseAdjustmentReshapesOnceAndUndoes) {
    ASSERT_EQ(open(), 0);
    const Point inside{1200, 900};
    // The detected corners are copied before any change, so undo can be checked for an exact
    // return.
    const ProjectionCorners detected = adjuster().corners();

    // A right click inside hides the handles, a left click shows them.
    QTest::mouseClick(&view(), Qt::RightButton, {}, at(inside));
    EXPECT_FALSE(view().layerShown(kHandleTopLeft));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, at(inside));
    EXPECT_TRUE(view().layerShown(kHandleTopLeft));
    // Clicks without a move only toggle the handles and never start a warp.
    EXPECT_EQ(m_window->rewarpsStarted(), 0) << "a click is no reshape";

    // The bottom-right corner 40 image pixels out: within a fifth of the edges.
    const Point corner = adjuster().corners().p[2];
    const Point handle = adjuster().handles().at(kHandleBottomRight);
    drag({handle.x + 9, handle.y + 9}, {corner.x + 40, corner.y + 30});
    // The whole drag starts exactly one rewarp, which runs asynchronously until waitForRewarps.
    ASSERT_EQ(m_window->rewarpsStarted(), 1);
    waitForRewarps();
    EXPECT_EQ(m_window->rewarpsApplied(), 1);
    const ProjectionCorners reshaped = adjuster().corners();
    EXPECT_NE(reshaped, detected);
    EXPECT_NEAR(reshaped.p[2].x, corner.x + 40, 3);
    // The warped layer's width spans from the leftmost of the two left corners, p[0] and p[3], to
    // the right corner p[2].
    EXPECT_EQ(view().layerSize(kProjectionLayer).width(),
              reshaped.p[2].x - std::min(reshaped.p[0].x, reshaped.p[3].x));

    // Far beyond a fifth of the edge: rejected, nothing warped.
    const Point handle2 = adjuster().handles().at(kHandleBottomRight);
    // The marks frame an edge about 1800 image pixels long, so a fifth is about 360 and 600 beyond
    // it is refused: no second rewarp and the corners are unchanged.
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
    // A move only repositions the projection layer; its warped image is reused.
    EXPECT_EQ(m_window->rewarpsStarted(), 0) << "a move needs no warp";
}

TEST_F(ImageWindowTest, ThePdfsWordsFollowTheProjectionWithoutBeingRecognisedAgain) {
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(m_window->pdfWords().empty()) << "no recognition, no words";
    // One recognised word with its box in the 1024 x 768 screenshot's coordinates.
    const text::ScreenshotText shot{1024, 768, {{"Lesson", {100, 50, 200, 40}, 95}}};
    m_window->showingText(text::PendingText::finished(shot));
    const text::PlacedWords before = m_window->pdfWords();
    ASSERT_EQ(before.size(), 1U);
    EXPECT_EQ(before[0].text, "Lesson");
    // Where the warp puts the box's top-left: inside the projection, not at its corner.
    const Point position = adjuster().projectionPosition();
    // The box starts at (100, 50) in the screenshot, so after the warp its top-left lies inside
    // the projection and not on its corner.
    EXPECT_GT(before[0].corners[0].x, position.x);
    EXPECT_GT(before[0].corners[0].y, position.y);

    const QPoint delta = view().toImage(at({1150, 870})) - view().toImage(at({1200, 900}));
    drag({1200, 900}, {1150, 870});
    const text::PlacedWords after = m_window->pdfWords();
    ASSERT_EQ(after.size(), 1U);
    // All four corners shift by exactly the projection's delta (to 1e-6), so the words are
    // translated and not recognised again.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(after[0].corners[i].x - before[0].corners[i].x, delta.x(), 1e-6);
        EXPECT_NEAR(after[0].corners[i].y - before[0].corners[i].y, delta.y(), 1e-6);
    }

    // Another image lets go of the words.
    m_answer = true; // replace the unsaved one
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(m_window->pdfWords().empty());
}

TEST_F(ImageWindowTest, ClosingAnUnsavedImageAsksFirst) {
    ASSERT_EQ(open(), 0);
    m_answer = false;
    m_window->close();
    // Answering no keeps the window open with its base image.
    EXPECT_TRUE(m_window->isVisible()) << "No keeps the window and its image";
    ASSERT_EQ(m_questions.size(), 1u);
    EXPECT_EQ(m_questions[0], m_settings.MsgFileNotSave);
    EXPECT_TRUE(view().hasBaseImage());

    m_answer = true;
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    // Answering yes closes the window and clears the base image.
    EXPECT_FALSE(view().hasBaseImage());

    // A saved image closes without a question.
    ASSERT_EQ(open(), 0);
    // Setting a saved name marks the image as saved, so this close asks nothing and the count
    // stays at the two earlier questions.
    m_window->setSavedFileName("/tmp/R-57_261212_01.JPG");
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    EXPECT_EQ(m_questions.size(), 2u);
}

TEST_F(ImageWindowTest, AnAdjustmentAfterASaveMakesTheImageUnsavedAgain) {
    ASSERT_EQ(open(), 0);
    const std::filesystem::path file = m_dir.path() / "R-57_261212_01.PNG";
    // The stub dialog picks the file in the temp folder without showing anything.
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
    // The corner moves about 31 right and 21 down from the handle grip, enough to reshape and
    // start a warp.
    drag({handle.x + 9, handle.y + 9}, {handle.x + 40, handle.y + 30});
    waitForRewarps();
    EXPECT_TRUE(m_window->imageUnsaved());
    m_window->saveButton->click();
    EXPECT_FALSE(m_window->imageUnsaved());
    m_window->close();
    EXPECT_FALSE(m_window->isVisible());
    // After the second save the close asks nothing, so the single earlier question is still the
    // only one.
    EXPECT_EQ(m_questions.size(), 1u);
}

TEST_F(ImageWindowTest, LoadFailuresKeepTheShownImage) {
    ASSERT_EQ(open(), 0);
    // A missing file gives kLoadFailed, and a file that is not an image gives kLoadNoImage;
    // neither replaces the shown projection.
    EXPECT_EQ(m_window->openBoardFile(m_dir.path() / "absent.png"), kLoadFailed);
    test::writeBytes(m_dir.path() / "text.png", {'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(m_window->openBoardFile(m_dir.path() / "text.png"), kLoadNoImage);
    EXPECT_TRUE(view().hasLayerImage(kProjectionLayer));
}

// ---- Handing the image to other programs

QImage pngOf(const QMimeData &data) {
    // Decodes the clipboard's image/png payload to RGB888, so it can be compared pixel for pixel
    // with a file loaded by imageFile.
    return QImage::fromData(data.data(QStringLiteral("image/png")), "PNG")
        .convertToFormat(QImage::Format_RGB888);
}

QImage imageFile(const std::filesystem::path &file) {
    return QImage(QString::fromStdString(file.string())).convertToFormat(QImage::Format_RGB888);
}

// Returns the local path only when exactly one URL is offered; with none or several it returns an
// empty path, so the checks fail.
std::filesystem::path onlyUrl(const QMimeData &data) {
    return data.urls().size() == 1 ? data.urls().front().toLocalFile().toStdString() : "";
}

// Lists the entries in the handoff folder, used as a before-and-after snapshot to show nothing was
// written.
std::vector<std::filesystem::path> handedOver() {
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(share::handoffFolder()))
        files.push_back(entry.path());
    return files;
}

TEST_F(ImageWindowTest, CopyPutsWhatASaveWritesOnTheClipboard) {
    // Before any image is open, copy and drag are disabled and no drag data exists.
    EXPECT_FALSE(m_window->copyAction->isEnabled()) << "nothing shown";
    EXPECT_FALSE(m_window->dragButton->isEnabled());
    EXPECT_EQ(m_window->dragMimeData(), nullptr);

    // A wide board shown squeezed is saved at three quarters of its width.
    struct Case {
        char variant;
        bool squeezed;
        QSize size;
    };
    // A plain board copies at 2400 x 1800, and a squeezed wide one at 1800 x 1800, three quarters
    // of its width.
    const Case cases[] = {{0, false, {2400, 1800}}, {'W', true, {1800, 1800}}};
    const QClipboard *clipboard = QGuiApplication::clipboard();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.squeezed ? "squeezed" : "plain");
        m_variant = c.variant;
        ASSERT_EQ(open(), 0);
        if (c.squeezed) {
            m_window->aspectButton->click();
            ASSERT_TRUE(m_window->model().AspectSqueezed());
        }

        QTest::keyClick(m_window.get(), Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(m_window->statusText(), QStringLiteral("Copied to the clipboard."));
        ASSERT_NE(clipboard->mimeData(), nullptr);
        const QImage copied = pngOf(*clipboard->mimeData());
        EXPECT_EQ(copied.size(), c.size);
        // An image that was never saved carries no file URL on the clipboard.
        EXPECT_FALSE(clipboard->mimeData()->hasUrls()) << "never saved";
        // Only the plain case matches ComposeLayers, because the squeezed copy is narrowed.
        if (!c.squeezed) {
            Raster merged;
            ASSERT_EQ(m_window->ComposeLayers(merged), 0);
            EXPECT_EQ(copied, toQImage(merged));
        }

        // Saved as PNG: the copy is that file pixel for pixel, and the file
        // comes along while the image stays as saved.
        const std::filesystem::path file = m_dir.path() / (c.squeezed ? "wide.PNG" : "plain.PNG");
        m_window->saveController().setDialog(
            [&](const output::SaveDialogRequest &, const output::SaveDialogModel &) {
                return std::optional<output::SaveDialogChoice>({file, 2});
            });
        m_window->saveActionClick();
        ASSERT_FALSE(m_window->imageUnsaved());
        m_window->copyAction->trigger();
        // After a save, the copy is that file pixel for pixel and carries its URL.
        EXPECT_EQ(pngOf(*clipboard->mimeData()), imageFile(file));
        EXPECT_EQ(onlyUrl(*clipboard->mimeData()), file);

        // Any adjustment after the save drops the URL, and the copied pixels then differ from the
        // file.
        drag({1200, 900}, {1150, 870});
        ASSERT_TRUE(m_window->imageUnsaved());
        m_window->copyAction->trigger();
        EXPECT_FALSE(clipboard->mimeData()->hasUrls()) << "adjusted since the save";
        EXPECT_NE(pngOf(*clipboard->mimeData()), imageFile(file));
    }
}

TEST_F(ImageWindowTest, SendAndOpenHandAFileFromThePrivateFolderToTheHelper) {
    // A temp bin folder goes first on PATH, holding stub helpers that record their arguments, and
    // the PATH override is held for the whole test.
    r57::testing::TempFolder bin("r57-bin");
    const std::string path = bin.path().string() + ":" + std::getenv("PATH");
    const r57::testing::ScopedEnv onPath("PATH", path.c_str());
    r57::testing::writeToolStub(bin.path(), "xdg-email");
    r57::testing::writeToolStub(bin.path(), "xdg-open");
    ASSERT_EQ(open(), 0);

    struct Case {
        QAction *action;
        std::string helper;
        output::FileTypeCode type;
        const char *format; // as QImageReader names it; null for PDF
    };
    const Case cases[] = {
        {m_window->sendMailAction, "xdg-email", output::FileTypeCode::Jpeg, "jpeg"},
        {m_window->sendMailAction, "xdg-email", output::FileTypeCode::Png, "png"},
        {m_window->sendMailAction, "xdg-email", output::FileTypeCode::Pdf, nullptr},
        {m_window->openWithAction, "xdg-open", output::FileTypeCode::Png, "png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.helper + " " + std::string(output::fileTypeExtension(c.type)));
        // The old .args file is removed first, so each case reads only the arguments from its own
        // run.
        std::filesystem::remove(bin.path() / (c.helper + ".args"));
        // Each case answers the type question with its own type; open-with uses PNG.
        m_window->setMailTypeQuestion([&c] { return c.type; });
        c.action->trigger();

        const auto arguments = r57::testing::stubArguments(bin.path(), c.helper);
        ASSERT_TRUE(arguments.has_value()) << "the helper did not run";
        ASSERT_FALSE(arguments->empty());
        if (c.helper == "xdg-email") {
            EXPECT_EQ(arguments->front(), "--attach");
        }
        // The handed file is the last argument, and it must be in the handoff folder with the
        // type's extension.
        const std::filesystem::path file = arguments->back();
        EXPECT_EQ(file.parent_path(), share::handoffFolder());
        EXPECT_EQ(file.extension(), output::fileTypeExtension(c.type));
        ASSERT_TRUE(std::filesystem::is_regular_file(file));
        // Images are checked by the format the reader detects and their full 2400 x 1800 size; the
        // PDF by its header and its /Width and /Height entries.
        if (c.format != nullptr) {
            QImageReader reader(QString::fromStdString(file.string()));
            EXPECT_EQ(reader.format(), QByteArray(c.format));
            EXPECT_EQ(reader.size(), QSize(2400, 1800));
        } else {
            const std::string pdf = r57::testing::readBytes(file);
            EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
            EXPECT_NE(pdf.find("/Width 2400"), std::string::npos);
            EXPECT_NE(pdf.find("/Height 1800"), std::string::npos);
        }
        EXPECT_TRUE(
            m_window->statusText().contains(QString::fromStdString(file.filename().string())));
    }
    // A copy handed over is no save.
    EXPECT_TRUE(m_window->SavedFileName().empty());
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ImageWindowTest, WithoutTheHelpersNothingIsWritten) {
    r57::testing::TempFolder bin("r57-bin");
    // PATH holds only the empty bin folder, so neither helper can be found.
    const r57::testing::ScopedEnv onPath("PATH", bin.path().c_str());
    ASSERT_EQ(open(), 0);
    const std::vector<std::filesystem::path> before = handedOver();
    bool asked = false;
    // Records whether the type question was asked at all.
    m_window->setMailTypeQuestion([&asked] {
        asked = true;
        return std::optional<output::FileTypeCode>(output::FileTypeCode::Jpeg);
    });
    m_window->sendMailAction->trigger();
    m_window->openWithAction->trigger();
    // Each action names its missing helper and package, asks no type, and leaves the handoff
    // folder unchanged.
    EXPECT_EQ(m_messages,
              (std::vector<std::string>{
                  "Sending by e-mail needs xdg-email, from the xdg-utils package.",
                  "Opening with the default viewer needs xdg-open, from the xdg-utils package."}));
    EXPECT_FALSE(asked) << "no type asked for what cannot be sent";
    EXPECT_EQ(handedOver(), before);
}

TEST_F(ImageWindowTest, ADragOffersTheImageAsAPngFileAndAsPng) {
    ASSERT_EQ(open(), 0);
    EXPECT_TRUE(m_window->dragButton->isEnabled());
    const std::unique_ptr<QMimeData> data = m_window->dragMimeData();
    ASSERT_NE(data, nullptr);
    const std::filesystem::path file = onlyUrl(*data);
    EXPECT_EQ(file.parent_path(), share::handoffFolder());
    EXPECT_EQ(file.extension(), ".PNG");
    const QImage written = imageFile(file);
    EXPECT_EQ(written.size(), QSize(2400, 1800));
    // The drag's PNG payload equals the PNG file it offers.
    EXPECT_EQ(pngOf(*data), written);
    EXPECT_TRUE(m_window->imageUnsaved()) << "a dragged copy is no save";

    // Ctrl on the image belongs to the drag: that click leaves the handles
    // hidden, where a plain one shows them.
    QTest::mouseClick(&view(), Qt::LeftButton, Qt::ControlModifier, at({1200, 900}));
    EXPECT_FALSE(view().layerShown(kHandleTopLeft));
    QTest::mouseClick(&view(), Qt::LeftButton, {}, at({1200, 900}));
    EXPECT_TRUE(view().layerShown(kHandleTopLeft));
}

} // namespace
} // namespace r57::image
