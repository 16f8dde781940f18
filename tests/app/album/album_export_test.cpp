// An album exported as one PDF or as numbered images, read back by tools
// that are not ours: pages in album order, one bookmark per page with its
// time, the metadata; damaged pages left out by name; a cancelled export
// leaves nothing and keeps an earlier file.
#include "album/album_export.h"
#include "album/album_library.h"
#include "album/page_composition.h"
#include "album_fixture.h"
#include "image/codecs/read_image_file.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace r57::album {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The command's standard output; nothing when it could not run or failed.
std::optional<std::string> run(const std::string &command) {
    // The tool's error output goes to /dev/null so only its standard output is read; the pclose
    // deleter closes the pipe on any early return.
    std::unique_ptr<FILE, int (*)(FILE *)> pipe(::popen((command + " 2>/dev/null").c_str(), "r"),
                                                ::pclose);
    if (!pipe)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    // The loop ends when fread returns 0 at the end of the command's output.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe.get()))
        out.append(buffer, n);
    // The pipe is released first so the deleter does not close it a second time; pclose gives the
    // command's wait status, so a tool that exits with an error yields nothing.
    if (::pclose(pipe.release()) != 0)
        return std::nullopt;
    return out;
}

bool have(const char *tool) {
    // The shell's command -v exits nonzero when the tool is not found, which run turns into
    // nothing.
    return run(std::string("command -v ") + tool).has_value();
}

std::string quoted(const fs::path &path) {
    // Single quotes keep the shell from splitting the path at spaces or expanding its characters.
    return "'" + path.string() + "'";
}

// A field of pdfinfo's report, without the padding.
std::string infoField(const std::string &info, const std::string &name) {
    // For a report line "Pages:          3", start skips the colon and the padding and the
    // substring runs to the end of that line, giving "3".
    const std::size_t at = info.find(name + ":");
    if (at == std::string::npos)
        return {};
    // On a last line with no newline, find returns npos and the substring takes the rest of the
    // text.
    const std::size_t start = info.find_first_not_of(' ', at + name.size() + 1);
    return info.substr(start, info.find('\n', start) - start);
}

// Each test gets a fresh album of three captured pages in a temporary folder.
class AlbumExportTest : public ::testing::Test {
protected:
    r57::testing::TempFolder temp{"r57-export"};
    // The album folder's name is also the prefix of exported image names, as in
    // "2026-12-13-01.png".
    fs::path album = temp.path() / "albums" / "2026-12-13";
    std::vector<test::CaptureFiles> captures;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(
            createAlbum(album, "Lesson (3) \\ tides", std::chrono::system_clock::now(), error));
        // Three captures of different sizes, so that the order shows in the
        // images' sizes; ten minutes apart.
        const auto start = std::chrono::system_clock::now();
        // Page i gets the i-th size; after the move the album order is 800, 1200, 1000 wide.
        const std::array<std::pair<int, int>, 3> sizes{{{1200, 900}, {1000, 750}, {800, 600}}};
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const fs::path folder = temp.path() / ("capture" + std::to_string(i));
            fs::create_directories(folder);
            captures.push_back(test::writeCaptureFiles(folder, sizes[i].first, sizes[i].second,
                                                       static_cast<unsigned>(i + 1)));
            // Pages are added in this order with capture times ten minutes apart.
            ASSERT_TRUE(addPage(
                album, test::newPage(captures.back(), start + std::chrono::minutes(10 * i)), error))
                << error;
        }
        // The last capture first.
        ASSERT_TRUE(movePage(album, 3, 0, error)) << error;
    }
};

TEST_F(AlbumExportTest, PdfHasAPageAndABookmarkPerCaptureInAlbumOrder) {
    if (!have("qpdf") || !have("pdfinfo") || !have("pdfimages"))
        GTEST_SKIP() << "qpdf and poppler-utils are needed";
    const auto contents = readAlbum(album);
    const fs::path pdf = temp.path() / "lesson.pdf";
    std::vector<std::pair<int, int>> progress;
    ExportCallbacks callbacks;
    // Returning true lets the export go on; the cancellation test returns false to stop it.
    callbacks.progress = [&](int done, int total) {
        progress.emplace_back(done, total);
        return true;
    };
    const ExportResult result = exportAlbumPdf(*contents, pdf, callbacks);
    ASSERT_EQ(result.status, ExportStatus::Written) << result.error;
    EXPECT_EQ(result.pages, 3);
    // Progress is reported from 0 of 3 before the first page to 3 of 3 after the last.
    EXPECT_EQ(progress.front(), std::make_pair(0, 3));
    EXPECT_EQ(progress.back(), std::make_pair(3, 3));

    EXPECT_TRUE(run("qpdf --check " + quoted(pdf)));
    const auto info = run("pdfinfo " + quoted(pdf));
    ASSERT_TRUE(info);
    EXPECT_EQ(infoField(*info, "Pages"), "3");
    EXPECT_EQ(infoField(*info, "Title"), "Lesson (3) \\ tides");
    EXPECT_EQ(infoField(*info, "Author"), documentAuthor());
    EXPECT_FALSE(infoField(*info, "CreationDate").empty());
    // 842 x 595 points is an A4 page turned to landscape.
    EXPECT_EQ(infoField(*info, "Page size"), "842 x 595 pts (A4)");

    // Image sizes in page order: the board's sizes, last capture first.
    const auto images = run("pdfimages -list " + quoted(pdf));
    ASSERT_TRUE(images);
    // pdfimages lists the images in page order, so the position of each width and height pair in
    // its output gives the page order.
    const std::size_t p800 = images->find(" 800   600");
    const std::size_t p1200 = images->find(" 1200   900");
    const std::size_t p1000 = images->find(" 1000   750");
    ASSERT_NE(p800, std::string::npos) << *images;
    EXPECT_LT(p800, p1200);
    EXPECT_LT(p1200, p1000);

    const auto outline = run("qpdf --json --json-key=outlines " + quoted(pdf));
    ASSERT_TRUE(outline);
    // The outline entries come in document order, one per page.
    const json outlines = json::parse(*outline).at("outlines");
    ASSERT_EQ(outlines.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string expected =
            pageBookmark(static_cast<int>(i) + 1, contents->pages[i].captured);
        EXPECT_EQ(outlines[i].at("title"), expected);
        // destpageposfrom1 counts pages from 1, so entry i must point at page i + 1.
        EXPECT_EQ(outlines[i].at("destpageposfrom1"), static_cast<int>(i) + 1);
    }
    // The bookmark carries the page number and the clock time as written in the timestamp, 10:42
    // from 10:42:05.
    EXPECT_NE(pageBookmark(3, "2026-12-13T10:42:05+01:00").find("3 \xE2\x80\x94 10:42"),
              std::string::npos);
}

// One page loses its board image and another gets an unreadable page.json; the export still writes
// the one page left.
TEST_F(AlbumExportTest, DamagedPagesAreLeftOutByName) {
    const auto before = readAlbum(album);
    fs::remove(pageFolder(album, 1) / before->pages[1].boardFile);
    r57::testing::writeBytes(pageFolder(album, 2) / kPageFile, "not json");
    const auto contents = readAlbum(album);
    std::vector<std::string> skipped;
    ExportCallbacks callbacks;
    callbacks.skipped = [&](const std::string &m) { skipped.push_back(m); };
    const fs::path pdf = temp.path() / "lesson.pdf";
    const ExportResult result = exportAlbumPdf(*contents, pdf, callbacks);
    ASSERT_EQ(result.status, ExportStatus::Written) << result.error;
    EXPECT_EQ(result.pages, 1);
    ASSERT_EQ(skipped.size(), 2U);
    EXPECT_NE(skipped[0].find("0002/page.json"), std::string::npos) << skipped[0];
    // Each skipped message names the missing or unreadable file inside its page folder.
    EXPECT_NE(skipped[1].find("0001/board.png"), std::string::npos) << skipped[1];
    if (have("pdfinfo")) {
        EXPECT_EQ(infoField(run("pdfinfo " + quoted(pdf)).value_or(""), "Pages"), "1");
    }
}

TEST_F(AlbumExportTest, CancelledOrFailedExportsLeaveNothingAndKeepEarlierFiles) {
    const auto contents = readAlbum(album);
    const fs::path pdf = temp.path() / "lesson.pdf";
    const fs::path images = temp.path() / "images";
    fs::create_directories(images);
    r57::testing::writeBytes(pdf, "earlier");
    r57::testing::writeBytes(images / "2026-12-13-01.png", "earlier");
    // A cancelAt of 0 stops at the first report, 2 midway, and 3 at the very last report, after
    // every page was done, so even a complete run cancelled at the end writes nothing.
    for (int cancelAt : {0, 2, 3}) {
        ExportCallbacks callbacks;
        // Returns false as soon as done reaches cancelAt.
        callbacks.progress = [cancelAt](int done, int) { return done < cancelAt; };
        EXPECT_EQ(exportAlbumPdf(*contents, pdf, callbacks).status, ExportStatus::Cancelled);
        EXPECT_EQ(exportAlbumImages(*contents, images, output::FileTypeCode::Png, callbacks).status,
                  ExportStatus::Cancelled);
    }
    // A folder that cannot be written fails the same way.
    const fs::path missing = temp.path() / "no" / "such" / "lesson.pdf";
    // The folders above the target do not exist, so the write fails and the error names the file.
    const ExportResult failed = exportAlbumPdf(*contents, missing);
    EXPECT_EQ(failed.status, ExportStatus::Failed);
    EXPECT_NE(failed.error.find("lesson.pdf"), std::string::npos);

    // The earlier PDF and image keep their bytes, and no exported image is added beside them.
    EXPECT_EQ(r57::testing::readBytes(pdf), "earlier");
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(images))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"2026-12-13-01.png"});
    EXPECT_EQ(r57::testing::readBytes(images / "2026-12-13-01.png"), "earlier");
    // Only regular files are listed, so the album, capture and image folders are left out; a
    // temporary file left beside lesson.pdf would show here.
    std::vector<std::string> top;
    for (const auto &entry : fs::directory_iterator(temp.path()))
        if (entry.is_regular_file())
            top.push_back(entry.path().filename().string());
    EXPECT_EQ(top, std::vector<std::string>{"lesson.pdf"});
}

// A page composed once is kept and written again as it was; an adjustment, or
// a damaged kept file, has it composed afresh.
TEST_F(AlbumExportTest, KeptCompositionsFollowThePageAndSurviveDamage) {
    const auto contents = readAlbum(album);
    const fs::path first = temp.path() / "first.pdf";
    ASSERT_EQ(exportAlbumPdf(*contents, first).status, ExportStatus::Written);
    // The first export keeps one composed file for each page.
    for (const PageRecord &page : contents->pages)
        EXPECT_TRUE(fs::exists(composedPageFile(album, page))) << page.number;
    const fs::path again = temp.path() / "again.pdf";
    ASSERT_EQ(exportAlbumPdf(*contents, again).status, ExportStatus::Written);
    // Only the creation date may differ.
    const auto withoutDates = [](std::string text) {
        const std::size_t at = text.find("/CreationDate");
        return text.substr(0, at) + text.substr(text.find(')', at));
    };
    EXPECT_EQ(withoutDates(r57::testing::readBytes(first)),
              withoutDates(r57::testing::readBytes(again)));

    // Page 0 is moved by 40 in x, which must give it a new composition.
    const PageRecord &moved = contents->pages[0];
    ASSERT_TRUE(moved.look);
    const fs::path before = composedPageFile(album, moved);
    image::ProjectionLook look = *moved.look;
    look.position.x += 40;
    std::string error;
    ASSERT_TRUE(setPageLook(album, moved.number, look, error)) << error;
    // The second page's kept composition is overwritten with bytes that are not an image.
    r57::testing::writeBytes(composedPageFile(album, contents->pages[1]), "damaged");
    const auto adjusted = readAlbum(album);
    // The composed file's path follows the page's look, so a changed look gives a different file.
    EXPECT_NE(composedPageFile(album, adjusted->pages[0]), before);
    const fs::path third = temp.path() / "third.pdf";
    const ExportResult result = exportAlbumPdf(*adjusted, third);
    ASSERT_EQ(result.status, ExportStatus::Written);
    EXPECT_TRUE(result.skipped.empty());
    // The export removes the composition kept for the old look.
    EXPECT_FALSE(fs::exists(before));
    EXPECT_TRUE(fs::exists(composedPageFile(album, adjusted->pages[0])));
    // The damaged kept file of the second page is composed again and kept, without reporting it as
    // skipped.
    EXPECT_TRUE(keptComposition(album, adjusted->pages[1]));
    EXPECT_NE(withoutDates(r57::testing::readBytes(third)),
              withoutDates(r57::testing::readBytes(first)));
}

TEST_F(AlbumExportTest, ImagesAreNumberedInAlbumOrder) {
    const auto contents = readAlbum(album);
    const fs::path folder = temp.path() / "images";
    // Both types are written into the same folder; their names differ only by extension.
    for (const auto type : {output::FileTypeCode::Png, output::FileTypeCode::Jpeg}) {
        const ExportResult result = exportAlbumImages(*contents, folder, type);
        ASSERT_EQ(result.status, ExportStatus::Written) << result.error;
        ASSERT_EQ(result.files.size(), 3U);
        // Widths in album order after the last capture was moved first.
        const std::array<int, 3> widths{800, 1200, 1000};
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string ext = type == output::FileTypeCode::Png ? "png" : "jpg";
            // Names are the album folder's name, a dash and a two-digit page number; the fixed "0"
            // holds for these three pages.
            EXPECT_EQ(result.files[i],
                      folder / ("2026-12-13-0" + std::to_string(i + 1) + "." + ext));
            image::Raster read;
            ASSERT_EQ(image::readImageFile(result.files[i], read).status, image::ReadStatus::Ok);
            EXPECT_EQ(read.width(), widths[i]);
        }
    }
}

} // namespace
} // namespace r57::album
