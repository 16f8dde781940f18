// The album window of the whole program, built as main() builds it, over an
// album of three captures on disk: the list follows the album's order, the
// keys move, delete and open pages, an adjustment in the image window goes
// back into the page, pages added by another process show up, and the
// album is exported as a PDF or not at all when cancelled.
#include "qt_app.h"

#include "album/album_library.h"
#include "album/page_composition.h"
#include "album_fixture.h"
#include "gui/image/layered_view.h"
#include "gui/qt_raster/raster_qimage.h"
#include "shell/window_set.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QElapsedTimer>
#include <QListWidget>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

namespace r57::album {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json readJson(const fs::path &file) {
    // Throws if the file is not valid JSON.
    return json::parse(r57::testing::readBytes(file));
}

// Runs the event loop until `done` holds or 20 s have passed.
bool waitUntil(const std::function<bool()> &done) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // One last check, so a condition met right at the deadline still counts.
    return done();
}

class AlbumWindowTest : public ::testing::Test {
protected:
    AlbumWindowTest() {
        testApp();
        std::string error;
        EXPECT_TRUE(createAlbum(album, "Tides", std::chrono::system_clock::now(), error)) << error;
        const auto start = std::chrono::system_clock::now();
        // Three captures, each in its own folder. They are added one minute apart, so their
        // capture times rise in page order.
        for (unsigned i = 0; i < 3; ++i) {
            const fs::path files = folder.path() / ("capture" + std::to_string(i));
            fs::create_directories(files);
            captures.push_back(test::writeCaptureFiles(files, 1200, 900, i + 1));
            EXPECT_TRUE(addPage(
                album, test::newPage(captures.back(), start + std::chrono::minutes(i)), error))
                << error;
        }
        // The host's question and error hooks are replaced, so a test decides the answer through
        // `answer` and reads what was asked or reported.
        AlbumWindowHost &host = window.host();
        host.askYesNo = [this](const QString &question) {
            questions.push_back(question.toStdString());
            return answer;
        };
        host.showError = [this](const QString &message) {
            errors.push_back(message.toStdString());
        };
        window.showAlbum(album);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // Key clicks from key() go to the page list, so it takes the focus.
        window.pageList->setFocus();
    }

    // The page numbers as the list shows them.
    std::vector<int> listed() const {
        std::vector<int> numbers;
        for (int row = 0; row < window.pageList->count(); ++row)
            numbers.push_back(window.pageList->item(row)->data(Qt::UserRole).toInt());
        return numbers;
    }

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.pageList, key, modifiers);
    }

    // Members are initialised in declaration order, so folder must come before album and windows,
    // which use its path, and windows must come before the window reference into it.
    r57::testing::TempFolder folder{"r57-album-window"};
    fs::path album = folder.path() / "albums" / "2026-12-13";
    std::vector<test::CaptureFiles> captures;
    // The settings file lives in the temporary folder.
    shell::WindowSet windows{folder.path() / "R57Software.ini"};
    AlbumWindow &window = windows.albumWindow;
    std::vector<std::string> questions;
    std::vector<std::string> errors;
    bool answer = false;
};

TEST_F(AlbumWindowTest, ListsThePagesInOrderAndTheKeysMoveAndDeleteThem) {
    // The title is "Album", a separator and the album's title.
    EXPECT_EQ(window.windowTitle().toStdString(), "Album \xE2\x80\x94 Tides");
    ASSERT_EQ(listed(), (std::vector<int>{1, 2, 3}));
    const std::string first = window.pageList->item(0)->text().toStdString();
    // rfind with position 0 checks that the text begins with the page number and the separator.
    EXPECT_EQ(first.rfind("1 \xE2\x80\x94 ", 0), 0U) << first;
    EXPECT_TRUE(waitUntil([this] { return window.thumbnailsPending() == 0; }));
    // The tooltip holds the capture time, so it begins with the year's digits.
    EXPECT_TRUE(window.pageList->item(0)->toolTip().startsWith("20")) << "its capture time";

    window.pageList->setCurrentRow(0);
    // Ctrl+Right moves page 1 one place later. The album file already has the new order, but the
    // list follows only through the event loop, hence waitUntil.
    key(Qt::Key_Right, Qt::ControlModifier);
    EXPECT_EQ(readJson(album / kAlbumFile).at("order"), json({2, 1, 3}));
    EXPECT_TRUE(waitUntil([this] { return listed() == std::vector<int>{2, 1, 3}; }));
    // The moved page, number 1, stays selected.
    EXPECT_EQ(window.selectedPage(), 1) << "the selection moves with the page";
    key(Qt::Key_Left, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([this] { return listed() == std::vector<int>{1, 2, 3}; }));

    window.pageList->setCurrentRow(1);
    // With a "no" answer the question is asked but nothing is deleted.
    answer = false;
    key(Qt::Key_Delete);
    ASSERT_EQ(questions.size(), 1U);
    EXPECT_NE(questions[0].find("page 2"), std::string::npos) << questions[0];
    EXPECT_TRUE(fs::exists(pageFolder(album, 2)));
    EXPECT_EQ(listed(), (std::vector<int>{1, 2, 3}));
    answer = true;
    // With a "yes" answer page 2's folder goes and the list closes the gap.
    key(Qt::Key_Delete);
    EXPECT_EQ(questions.size(), 2U);
    EXPECT_FALSE(fs::exists(pageFolder(album, 2)));
    EXPECT_EQ(listed(), (std::vector<int>{1, 3}));
    EXPECT_EQ(window.selectedPage(), 3) << "the next page takes its place";
    EXPECT_TRUE(errors.empty());
}

TEST_F(AlbumWindowTest, CtrlCCopiesTheSelectedPageAsAnExportWritesIt) {
    // Row 1 is page 2.
    window.pageList->setCurrentRow(1);
    key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
              "Page 2 copied to the clipboard.");
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    const QImage copied = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG")
                              .convertToFormat(QImage::Format_RGB888);
    std::string error;
    const std::optional<PageRecord> page = readPage(album, 2, error);
    ASSERT_TRUE(page) << error;
    const std::optional<image::Raster> exported = pageImage(album, *page, error);
    ASSERT_TRUE(exported) << error;
    // The clipboard copy is the same image as the page's export.
    EXPECT_EQ(copied, image::toQImage(*exported));
    EXPECT_TRUE(errors.empty());
}

TEST_F(AlbumWindowTest, PagesAddedOrDamagedElsewhereShowUp) {
    // As r57cli adds one, while the window is open.
    std::string error;
    // A fourth page is added behind the window's back, from the first capture.
    ASSERT_TRUE(addPage(album, test::newPage(captures[0]), error)) << error;
    EXPECT_TRUE(waitUntil([this] { return window.pageList->count() == 4; }));
    // A cut-off page.json makes page 2 unreadable.
    r57::testing::writeBytes(pageFolder(album, 2) / kPageFile, "{\"captured\": ");
    // A page.json replaced inside its folder is not seen by the watch on
    // pages/; r57cli's next change is.
    ASSERT_TRUE(setTitle(album, "Tides and moons", error)) << error;
    // Waits until both the new title and the damaged page's tooltip appear.
    ASSERT_TRUE(waitUntil([this] {
        return window.windowTitle().endsWith("Tides and moons") &&
               window.pageList->item(1)->toolTip().contains("0002/page.json");
    })) << window.pageList->item(1)->toolTip().toStdString();
    // The damaged page stays listed and is marked as damaged.
    EXPECT_TRUE(window.pageList->item(1)->text().endsWith("damaged"));
    window.pageList->setCurrentRow(1);
    // A damaged page cannot be opened.
    EXPECT_FALSE(window.openAction->isEnabled());
    EXPECT_TRUE(window.deleteAction->isEnabled()) << "a damaged page can still go";
}

TEST_F(AlbumWindowTest, EnterOpensThePageAndAnAdjustmentGoesBackIntoIt) {
    image::ImageWindow &image = windows.imageWindow;
    window.pageList->setCurrentRow(1);
    // Enter opens the page in the selected row 1, which is page 2.
    key(Qt::Key_Return);
    ASSERT_TRUE(image.isVisible());
    ASSERT_TRUE(image.albumPage());
    EXPECT_EQ(*image.albumPage(), (image::AlbumPage{album, 2}));
    // Shown where the capture placed it, with the capture's marks.
    const image::ProjectionAdjuster &adjuster = image.adjuster();
    image::LayeredView &view = *image.boardView;
    const image::Point before = adjuster.projectionPosition();
    // Before any drag, the saved adjusted position is where the window shows the projection.
    EXPECT_EQ(readJson(pageFolder(album, 2) / kPageFile).at("adjusted").at("position"),
              json({before.x, before.y}));
    EXPECT_TRUE(image.statusText().isEmpty()) << image.statusText().toStdString();

    // The projection dragged up and left in the image window.
    const QPoint from = view.toWidget({before.x + adjuster.projectionSize().width / 2,
                                       before.y + adjuster.projectionSize().height / 2});
    // It moves 25 pixels left and 15 up.
    const QPoint to = from - QPoint(25, 15);
    QTest::mousePress(&view, Qt::LeftButton, {}, from);
    QTest::mouseMove(&view, to);
    QTest::mouseRelease(&view, Qt::LeftButton, {}, to);
    const image::Point after = adjuster.projectionPosition();
    ASSERT_NE(after, before);
    // The page file already holds the new position once the mouse is released.
    const json adjusted = readJson(pageFolder(album, 2) / kPageFile).at("adjusted");
    EXPECT_EQ(adjusted.at("position"), json({after.x, after.y})) << adjusted.dump();
    EXPECT_TRUE(image.statusText().isEmpty()) << image.statusText().toStdString();

    // Composed again, the page is where the adjustment left it.
    const auto contents = readAlbum(album);
    std::string problem;
    const image::ComposedScan again =
        composePage(album, contents->pages[1], image::Screenshot::Release, problem);
    EXPECT_EQ(again.composition.projectionPosition, after);

    // Another image shown is no page of the album.
    image.openBoardFile(captures[0].scan);
    EXPECT_FALSE(image.albumPage());
}

// A field of pdfinfo's report; empty when pdfinfo could not read the file.
std::string pdfPages(const fs::path &pdf) {
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(
        ::popen(("pdfinfo '" + pdf.string() + "' 2>/dev/null").c_str(), "r"), ::pclose);
    std::string out;
    char buffer[4096];
    while (pipe && std::fgets(buffer, sizeof buffer, pipe.get()))
        out += buffer;
    // Without a "Pages:" line the result is empty.
    const std::size_t at = out.find("Pages:");
    if (at == std::string::npos)
        return {};
    // Skips the six characters of "Pages:" and the spaces after them.
    const std::size_t start = out.find_first_not_of(' ', at + 6);
    return out.substr(start, out.find('\n', start) - start);
}

TEST_F(AlbumWindowTest, ExportsAPdfAndACancelledExportLeavesNothing) {
    // Skipped where pdfinfo cannot be found.
    if (std::system("command -v pdfinfo >/dev/null") != 0)
        GTEST_SKIP() << "pdfinfo (poppler-utils) is needed";
    fs::path target = folder.path() / "tides.pdf";
    fs::path suggested;
    // Records the suggested path and always answers with target, which it captures by reference,
    // so the second export below writes to the new target.
    window.host().choosePdf = [&](const fs::path &offered) {
        suggested = offered;
        return std::optional<fs::path>(target);
    };
    key(Qt::Key_E, Qt::ControlModifier);
    // The suggested name is the album's title with .pdf.
    EXPECT_EQ(suggested.filename(), "Tides.pdf");
    ASSERT_TRUE(waitUntil([this] { return !window.exportRunning(); }));
    EXPECT_EQ(pdfPages(target), "3");
    EXPECT_TRUE(window.statusBar()->currentMessage().startsWith("Exported 3 pages to"))
        << window.statusBar()->currentMessage().toStdString();

    // The target is changed before the second export, which is then cancelled.
    target = folder.path() / "cancelled.pdf";
    // The progress dialog took the focus; a window manager gives it back.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The action is usable again only once the first export has fully finished.
    ASSERT_TRUE(waitUntil([this] { return window.exportPdfAction->isEnabled(); }));
    key(Qt::Key_E, Qt::ControlModifier);
    ASSERT_TRUE(window.exportRunning());
    QProgressDialog *progress = window.exportProgress();
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->isVisible());
    // The first push button inside the progress dialog is taken as its Cancel.
    auto *cancel = progress->findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    ASSERT_TRUE(waitUntil([this] { return !window.exportRunning(); }));
    EXPECT_EQ(window.statusBar()->currentMessage().toStdString(),
              "Export cancelled: nothing was written.");
    EXPECT_FALSE(fs::exists(target));
    // No file with "cancelled" in its name is left anywhere in the folder.
    for (const std::string &name : folder.names())
        EXPECT_EQ(name.find("cancelled"), std::string::npos) << name << " left behind";
    EXPECT_TRUE(errors.empty());
}

} // namespace
} // namespace r57::album
