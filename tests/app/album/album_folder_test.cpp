// Albums on disk: pages in order, reordered, deleted and retitled under the
// album's lock, what a crash or a damaged file leaves readable, unknown
// fields kept, and two processes adding pages at once.
#include "album/album_library.h"
#include "album/page_composition.h"
#include "album_fixture.h"
#include "image/codecs/read_image_file.h"
#include "output/save_composed_scan.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>

namespace r57::album {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Lists page numbers in the order readAlbum gives its readable pages, so one vector comparison
// checks the order; damaged pages are absent here even where they keep a place in the album's
// order.
std::vector<int> numbers(const AlbumContents &album) {
    std::vector<int> list;
    for (const PageRecord &page : album.pages)
        list.push_back(page.number);
    return list;
}

// Reads a file's bytes and parses them as JSON; a malformed file makes nlohmann's parser throw, so
// it is used only on files written whole by the album code or by the test.
json readJson(const fs::path &file) {
    return json::parse(r57::testing::readBytes(file));
}

// Each test gets its own temporary folder, a scan and screenshot written into it once, and an
// album created inside it. Members initialise in declaration order, so temp must stay above files
// and album, which both use its path.
class AlbumFolderTest : public ::testing::Test {
protected:
    r57::testing::TempFolder temp{"r57-album"};
    test::CaptureFiles files = test::writeCaptureFiles(temp.path());
    fs::path album = temp.path() / "albums" / "2026-12-13";

    // An assertion failure here stops the test before its body runs and prints the error text
    // createAlbum filled in.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(createAlbum(album, "Biology 3b", std::chrono::system_clock::now(), error))
            << error;
    }
    // Adds a page built from the fixture's capture files and returns its number; a failure is
    // recorded as non-fatal and 0 comes back, so a following number comparison fails too instead
    // of the test stopping.
    int add() {
        std::string error;
        const auto number = addPage(album, test::newPage(files), error);
        EXPECT_TRUE(number) << error;
        return number.value_or(0);
    }
};

// Round trip: one page keeps byte copies of the scan and screenshot plus the marks found, and
// pageImage must rebuild exactly the pixels that composing the original files directly gives.
TEST_F(AlbumFolderTest, PagesKeepWhatComposesThemAgain) {
    const int first = add();
    ASSERT_EQ(first, 1);
    const auto contents = readAlbum(album);
    ASSERT_TRUE(contents);
    EXPECT_EQ(contents->title, "Biology 3b");
    ASSERT_EQ(contents->pages.size(), 1U);
    const PageRecord &page = contents->pages[0];
    // Four low bits set means all four marks were found.
    EXPECT_EQ(page.foundMarks, 0xFU); // one bit a mark
    EXPECT_FALSE(page.detected.allZero());
    EXPECT_EQ(r57::testing::readBytes(pageFolder(album, 1) / page.boardFile),
              r57::testing::readBytes(files.scan));
    EXPECT_EQ(r57::testing::readBytes(pageFolder(album, 1) / page.screenshotFile),
              r57::testing::readBytes(files.screenshot));
    EXPECT_EQ(captureClockTime(page.captured).size(), 5U);

    // Composed again from the page, the image is the capture's own.
    std::string problem;
    const auto again = pageImage(album, page, problem);
    ASSERT_TRUE(again) << problem;
    image::Raster shot;
    ASSERT_EQ(image::readImageFile(files.screenshot, shot).status, image::ReadStatus::Ok);
    // The reference: composed straight from the fixture's files with default settings, without
    // going through the album.
    image::ComposedScan direct =
        image::ComposeScan(files.scan, {}, std::make_shared<const image::Raster>(shot), {});
    const auto original = output::MakeOutputImage(output::composedScanSource(direct, true));
    ASSERT_EQ(original.status, output::OutputImageStatus::Ok);
    ASSERT_EQ(again->width(), original.image.width());
    ASSERT_EQ(again->height(), original.image.height());
    // Width and height are asserted equal first, so a size mismatch stops the test before this
    // byte comparison.
    EXPECT_TRUE(
        std::equal(again->data(), again->data() + again->byteSize(), original.image.data()));
}

// Fields this code does not know are written into album.json and one page.json by hand, then every
// editing operation rewrites those files, and the fields must survive each rewrite.
TEST_F(AlbumFolderTest, OrderTitleAndDeletionKeepUnknownFields) {
    for (int i = 0; i < 4; ++i)
        add();
    // A newer version's fields, in the album and in a page.
    json albumDoc = readJson(album / kAlbumFile);
    albumDoc["colour"] = "teal";
    r57::testing::writeBytes(album / kAlbumFile, albumDoc.dump());
    json pageDoc = readJson(pageFolder(album, 2) / kPageFile);
    pageDoc["ocr"] = {{"words", 12}};
    r57::testing::writeBytes(pageFolder(album, 2) / kPageFile, pageDoc.dump());

    std::string error;
    // Trace: page 4 to position 0 gives 4,1,2,3; then page 1 to position 99, past the end, lands
    // last, giving 4,2,3,1.
    ASSERT_TRUE(movePage(album, 4, 0, error)) << error;
    ASSERT_TRUE(movePage(album, 1, 99, error)) << error;
    EXPECT_EQ(numbers(*readAlbum(album)), (std::vector<int>{4, 2, 3, 1}));
    // Deleting 3 leaves 4,2,1; deleting the same number again fails because the page is gone.
    ASSERT_TRUE(deletePage(album, 3, error)) << error;
    EXPECT_FALSE(deletePage(album, 3, error));
    ASSERT_TRUE(setTitle(album, "Biology — week 2", error)) << error;
    const image::ProjectionLook look{{{{1, 2}, {300, 4}, {302, 200}, {0, 198}}}, {50, 60}};
    // Stored on page 2 and read back below as pages[1], since page 2 is second in the order.
    ASSERT_TRUE(setPageLook(album, 2, look, error)) << error;
    // A page added later joins the end.
    EXPECT_EQ(add(), 5);

    const auto contents = readAlbum(album);
    // Move, delete, retitle and a later add together: 4,2,1 with page 5 appended.
    EXPECT_EQ(numbers(*contents), (std::vector<int>{4, 2, 1, 5}));
    EXPECT_EQ(contents->title, "Biology — week 2");
    EXPECT_EQ(contents->pages[1].look, look);
    EXPECT_EQ(readJson(album / kAlbumFile).at("colour"), "teal");
    EXPECT_EQ(readJson(pageFolder(album, 2) / kPageFile).at("ocr").at("words"), 12);
    // Deletion removes the page's folder from disk, not only its place in the order.
    EXPECT_FALSE(fs::exists(pageFolder(album, 3)));
    // Unknown fields do not count as damage.
    EXPECT_TRUE(contents->problems.empty());
}

// Three kinds of bad page: truncated JSON, a folder with no page.json, and a file name that climbs
// out of its folder.
TEST_F(AlbumFolderTest, DamagedPagesAreNamedAndHalfWrittenOnesUnseen) {
    add();
    add();
    add();
    // Cut off mid-document, so page 2's JSON no longer parses.
    r57::testing::writeBytes(pageFolder(album, 2) / kPageFile, "{\"captured\": ");
    // A page cut short before its page.json: not part of the album.
    fs::create_directories(pageFolder(album, 4));
    r57::testing::writeBytes(pageFolder(album, 4) / "board.png", "half");
    // A page whose file names try to leave its folder.
    json escape = readJson(pageFolder(album, 3) / kPageFile);
    // Stored as the board file name; readAlbum must report this page rather than read a file
    // outside its folder.
    escape["board"] = "../../../../etc/passwd";
    r57::testing::writeBytes(pageFolder(album, 3) / kPageFile, escape.dump());

    const auto contents = readAlbum(album);
    EXPECT_EQ(numbers(*contents), (std::vector<int>{1}));
    // Pages 2 and 3 are reported, in that order; the folder without page.json is neither a page
    // nor a problem.
    ASSERT_EQ(contents->problems.size(), 2U);
    EXPECT_NE(contents->problems[0].message.find("0002/page.json"), std::string::npos);
    EXPECT_NE(contents->problems[1].message.find("0003/page.json"), std::string::npos);
    // Damaged pages keep their place in the order, moved like any other.
    std::string error;
    // Order was 1,2,3; moving damaged page 3 to the front gives 3,1,2, showing unreadable pages
    // keep their slot.
    ASSERT_TRUE(movePage(album, 3, 0, error)) << error;
    EXPECT_EQ(readAlbum(album)->order, (std::vector<int>{3, 1, 2}));
    // The next page does not take the half-written one's number.
    EXPECT_EQ(add(), 5);

    // A page whose screenshot went missing composes to a named failure.
    fs::remove(pageFolder(album, 1) / contents->pages[0].screenshotFile);
    std::string problem;
    // The failure names the missing file by its page folder and file name.
    EXPECT_FALSE(pageImage(album, contents->pages[0], problem));
    EXPECT_NE(problem.find("0001/screenshot.png"), std::string::npos) << problem;
}

// A forked child and the parent each add kEach pages to the same album at once; without the
// album's lock, pages could be overwritten or numbers handed out twice.
TEST_F(AlbumFolderTest, TwoProcessesAddingAtOnceLoseAndDuplicateNothing) {
    constexpr int kEach = 15;
    const pid_t child = ::fork();
    // A negative result means fork failed and there is no child.
    ASSERT_GE(child, 0);
    // The child reports its failure count as its exit status; _exit skips its copy of the
    // fixture's destructors and the test framework's exit handling.
    if (child == 0) {
        std::string error;
        int failures = 0;
        for (int i = 0; i < kEach; ++i)
            failures += addPage(album, test::newPage(files), error) ? 0 : 1;
        ::_exit(failures);
    }
    std::set<int> mine;
    for (int i = 0; i < kEach; ++i)
        mine.insert(add());
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const auto contents = readAlbum(album);
    // Thirty pages and thirty distinct numbers together show none lost and none duplicated.
    EXPECT_EQ(contents->pages.size(), 2U * kEach);
    EXPECT_TRUE(contents->problems.empty());
    const std::vector<int> listed = numbers(*contents);
    const std::set<int> all(listed.begin(), listed.end());
    EXPECT_EQ(all.size(), 2U * kEach);
}

// The same day returns the same album; startAlbum makes a second folder for that day, which then
// becomes current, and the next day gets a new album.
TEST(AlbumLibraryTest, OneAlbumADayUnlessANewOneIsStarted) {
    r57::testing::TempFolder temp{"r57-albums"};
    const fs::path albums = temp.path() / "albums";
    const auto now = std::chrono::system_clock::now();
    std::string error;
    const auto today = currentAlbum(albums, now, error);
    ASSERT_TRUE(today) << error;
    EXPECT_EQ(currentAlbum(albums, now, error), today);
    const auto started = startAlbum(albums, "Physics", now, error);
    ASSERT_TRUE(started) << error;
    // Example: a second album on the same day is the first one's folder name followed by "-2".
    EXPECT_EQ(started->filename().string(), today->filename().string() + "-2");
    EXPECT_EQ(currentAlbum(albums, now, error), started);
    // Tomorrow's first capture starts tomorrow's album.
    const auto tomorrow = currentAlbum(albums, now + std::chrono::hours(24), error);
    ASSERT_TRUE(tomorrow);
    EXPECT_NE(tomorrow, started);

    // Found by title or by folder name; an unknown title gives nothing.
    EXPECT_EQ(findAlbum(albums, "Physics", error), started);
    EXPECT_EQ(findAlbum(albums, today->filename().string(), error), today);
    EXPECT_FALSE(findAlbum(albums, "Chemistry", error));
    // A relative path is not taken as an album name, even one that points back at the albums
    // folder.
    EXPECT_FALSE(findAlbum(albums, "../albums", error));
    const auto list = listAlbums(albums);
    ASSERT_EQ(list.size(), 3U);
    // Three albums in all: today's, Physics and tomorrow's, with Physics second.
    EXPECT_EQ(list[1].title, "Physics");
}

} // namespace
} // namespace r57::album
