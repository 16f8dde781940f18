// The many-page PDF read back by programs that share nothing with the writer: qpdf checks the
// structure and lists the bookmarks, poppler's pdfinfo, pdfimages and pdftoppm read the document
// information, the images and the rendered pages. A test is skipped when its tool is missing.
#include "output/pdf_document.h"

#include "output/band_deflate.h"
#include "output/pdf_page.h"

#include "child_process.h"
#include "decoders.h"
#include "failure_injection.h"
#include "scoped_env.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace r57::output {
namespace {

using namespace std::chrono;
using r57::testing::TempFolder;

// The program's full path from PATH; empty when it is not installed.
std::string tool(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return {};
}

#define REQUIRE_TOOLS(...)                                                                         \
    for (const char *name : {__VA_ARGS__}) {                                                       \
        if (tool(name).empty()) {                                                                  \
            GTEST_SKIP() << name << " is not installed";                                           \
        }                                                                                          \
    }

// The tool's standard output; a failed run fails the test with its error output.
std::string run(const std::string &name, std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), tool(name));
    const r57::testing::RunResult result = r57::testing::runProgram(arguments);
    EXPECT_EQ(result.exitCode, 0) << name << ": " << result.out << result.err;
    return result.out;
}

// pdfinfo's "Key:   value" lines.
std::map<std::string, std::string> pdfinfo(const std::filesystem::path &file,
                                           std::vector<std::string> options = {}) {
    options.push_back(file.string());
    std::map<std::string, std::string> fields;
    std::istringstream lines(run("pdfinfo", options));
    std::string line;
    while (std::getline(lines, line)) {
        const std::size_t colon = line.find(':');
        const std::size_t value = line.find_first_not_of(' ', colon + 1);
        if (colon != std::string::npos) {
            fields[line.substr(0, colon)] = value == std::string::npos ? "" : line.substr(value);
        }
    }
    return fields;
}

PdfDocumentInfo infoFor(std::string title) {
    return {std::move(title), "Ms. Author", "R57 Software", "",
            sys_days{year{2026} / December / 13} + 5h + 12min + 5s};
}

struct ImageEntry {
    int page;
    int width;
    int height;
    friend bool operator==(const ImageEntry &, const ImageEntry &) = default;
};

std::ostream &operator<<(std::ostream &out, const ImageEntry &e) {
    return out << "page " << e.page << ": " << e.width << " x " << e.height;
}

// pdfimages -list: page, number, type, width, height, ... under two heading lines.
std::vector<ImageEntry> listImages(const std::filesystem::path &file) {
    std::istringstream lines(run("pdfimages", {"-list", file.string()}));
    std::string line;
    std::getline(lines, line);
    std::getline(lines, line);
    std::vector<ImageEntry> images;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ImageEntry entry{};
        int number = 0;
        std::string type;
        if (fields >> entry.page >> number >> type >> entry.width >> entry.height) {
            images.push_back(entry);
        }
    }
    return images;
}

// The page rendered by pdftoppm at 18 dots per inch (a quarter pixel per point).
constexpr double kRenderScale = 18.0 / 72.0;

std::optional<image::Raster> render(const std::filesystem::path &file, int page,
                                    const std::filesystem::path &folder) {
    const std::string number = std::to_string(page);
    const auto prefix = folder / ("render-" + number);
    run("pdftoppm",
        {"-f", number, "-l", number, "-r", "18", "-singlefile", file.string(), prefix.string()});
    const std::string ppm = r57::testing::readBytes(prefix.string() + ".ppm");
    std::istringstream header(ppm);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    if (!(header >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255) {
        return std::nullopt;
    }
    const std::size_t data = static_cast<std::size_t>(header.tellg()) + 1;
    const std::size_t size = 3 * static_cast<std::size_t>(width) * height;
    if (data + size != ppm.size()) {
        return std::nullopt;
    }
    image::Raster::Bytes pixels(ppm.begin() + static_cast<std::ptrdiff_t>(data), ppm.end());
    return image::Raster::adopt(width, height, std::move(pixels));
}

bool near(image::Rgb a, image::Rgb b) {
    return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2;
}

// First and last pixel in `colour` along the centre row (columns) or centre column (rows).
std::pair<int, int> colouredSpan(const image::Raster &r, image::Rgb colour, bool columns) {
    const int length = columns ? r.width() : r.height();
    std::pair<int, int> span{-1, -1};
    for (int i = 0; i < length; ++i) {
        const image::Rgb c = columns ? r.pixel(i, r.height() / 2) : r.pixel(r.width() / 2, i);
        if (near(c, colour)) {
            span.first = span.first < 0 ? i : span.first;
            span.second = i;
        }
    }
    return span;
}

struct Bookmark {
    std::string title;
    int page;
    friend bool operator==(const Bookmark &, const Bookmark &) = default;
};

std::ostream &operator<<(std::ostream &out, const Bookmark &b) {
    return out << '"' << b.title << "\" on page " << b.page;
}

// The top-level bookmarks as qpdf lists them in its JSON.
std::vector<Bookmark> bookmarks(const std::filesystem::path &file) {
    const auto json = nlohmann::json::parse(
        run("qpdf", {"--json", "--json-key=outlines", file.string()}), nullptr, false);
    std::vector<Bookmark> found;
    if (!json.contains("outlines")) {
        ADD_FAILURE() << "no outlines in qpdf's JSON";
        return found;
    }
    for (const auto &item : json["outlines"]) {
        found.push_back({item.value("title", ""), item.value("destpageposfrom1", 0)});
        EXPECT_TRUE(item["kids"].empty());
    }
    return found;
}

const image::Rgb kRed{210, 30, 40};
const image::Rgb kGreen{20, 180, 60};

TEST(PdfDocument, ThreePagesReadBackByIndependentTools) {
    REQUIRE_TOOLS("qpdf", "pdfinfo", "pdfimages", "pdftoppm");
    TempFolder folder;
    const auto file = folder.path() / "album.pdf";
    const image::Raster pattern = r57::testing::gradientPattern(50, 20);
    const std::vector<Bookmark> expected = {{"1 \xE2\x80\x94 10:42", 1},
                                            {"2 (board) \\ notes", 2},
                                            {"3 \xE2\x9C\x93 \xF0\x9F\x98\x80", 3}};
    {
        PdfDocumentWriter writer(file, infoFor("Album (week 3)"));
        ASSERT_TRUE(writer.addPage(image::Raster(40, 30, kRed), expected[0].title));
        ASSERT_TRUE(writer.addPage(image::Raster(30, 60, kGreen), expected[1].title));
        std::vector<unsigned char> zlib;
        ASSERT_TRUE(deflateFilteredRows(pattern, 1, zlib));
        ASSERT_TRUE(writer.addDeflatedPage(50, 20, zlib, expected[2].title));
        EXPECT_EQ(writer.pageCount(), 3);
        ASSERT_TRUE(writer.commit());
        EXPECT_EQ(writer.systemError(), 0);
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"album.pdf"});

    const std::string check = run("qpdf", {"--check", file.string()});
    EXPECT_NE(check.find("No syntax or stream encoding errors found"), std::string::npos) << check;

    auto info = pdfinfo(file, {"-f", "1", "-l", "3"});
    EXPECT_EQ(info["Pages"], "3");
    EXPECT_EQ(info["Title"], "Album (week 3)");
    EXPECT_EQ(info["Author"], "Ms. Author");
    EXPECT_EQ(info["Creator"], "R57 Software");
    EXPECT_EQ(info["Producer"].rfind("R57 Software", 0), 0u) << info["Producer"];
    EXPECT_EQ(info["PDF version"], "1.4");
    for (const char *page : {"Page    1 size", "Page    2 size", "Page    3 size"}) {
        EXPECT_EQ(info[page], "842 x 595 pts (A4)") << page;
    }

    EXPECT_EQ(listImages(file), (std::vector<ImageEntry>{{1, 40, 30}, {2, 30, 60}, {3, 50, 20}}));
    EXPECT_EQ(bookmarks(file), expected);

    // The solid pages render in their colour where the one-page writer would place them, which
    // needs the image stream, its predictor and the drawing right.
    const struct {
        int page;
        image::Rgb colour;
        int width;
        int height;
    } solid[] = {{1, kRed, 40, 30}, {2, kGreen, 30, 60}};
    for (const auto &s : solid) {
        SCOPED_TRACE(s.page);
        const auto rendered = render(file, s.page, folder.path());
        ASSERT_TRUE(rendered);
        EXPECT_TRUE(near(rendered->pixel(rendered->width() / 2, rendered->height() / 2), s.colour));
        const PdfPlacement at = pdfPlacement(s.width, s.height);
        const auto [left, right] = colouredSpan(*rendered, s.colour, true);
        const auto [top, bottom] = colouredSpan(*rendered, s.colour, false);
        EXPECT_NEAR(left, at.x * kRenderScale, 1.5);
        EXPECT_NEAR(right + 1, (at.x + at.width) * kRenderScale, 1.5);
        EXPECT_NEAR(top, (kPdfPageHeight - at.y - at.height) * kRenderScale, 1.5);
        EXPECT_NEAR(bottom + 1, (kPdfPageHeight - at.y) * kRenderScale, 1.5);
    }

    // The already deflated page gives back exactly its pixels.
    run("pdfimages",
        {"-f", "3", "-l", "3", "-png", file.string(), (folder.path() / "extracted").string()});
    const auto png = test::decodePng(test::readBytes(folder.path() / "extracted-000.png"));
    ASSERT_TRUE(png);
    EXPECT_EQ(test::compare(png->pixels, pattern).largest, 0);
}

// What pdfinfo shows must be what was given: plain ASCII strings need their parentheses and
// backslashes escaped, others go as UTF-16, and the date carries the local offset (which
// pdfinfo prints without minutes when they are zero).
TEST(PdfDocument, TitlesAndDatesRoundTripThroughPdfinfo) {
    REQUIRE_TOOLS("pdfinfo");
    struct Case {
        const char *title;
        const char *timeZone;
        const char *date;
    };
    const Case cases[] = {
        {"Board (week 3) \\ notes", "XST-05:30", "2026-12-13T10:42:05+05:30"},
        {"unbalanced ) ( \\", "YST+03:30", "2026-12-13T01:42:05-03:30"},
        {"Tafel (Woche 3) \xE2\x80\x94 \xC3\x9C\\ber", "ZST+10", "2026-12-12T19:12:05-10"},
        {"\xE6\x9D\xBF\xE6\x9B\xB8 \xF0\x9F\x98\x80 (1)", "ZST-14", "2026-12-13T19:12:05+14"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const r57::testing::ScopedEnv zone("TZ", c.timeZone);
        TempFolder folder;
        const auto file = folder.path() / "t.pdf";
        PdfDocumentWriter writer(file, infoFor(c.title));
        ASSERT_TRUE(writer.addPage(image::Raster(8, 8), c.title));
        ASSERT_TRUE(writer.commit());
        auto info = pdfinfo(file, {"-isodates"});
        EXPECT_EQ(info["Title"], c.title);
        EXPECT_EQ(info["CreationDate"], c.date);
    }
}

// Rules of the format, not results of the code: PDFDocEncoding matches ASCII only for printable
// characters; anything else is UTF-16BE behind FE FF, with surrogate pairs beyond U+FFFF.
TEST(PdfDocument, TextStringEncoding) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "()"},
        {"Board 3", "(Board 3)"},
        {"a(b)c\\d", "(a\\(b\\)c\\\\d)"},
        {"3 \xE2\x80\x94 10:42", "<FEFF003300202014002000310030003A00340032>"},
        {"\xF0\x9F\x98\x80", "<FEFFD83DDE00>"},
        {"tab\there", "<FEFF00740061006200090068006500720065>"},
        // A lone continuation byte, an overlong slash, a cut sequence, an encoded surrogate.
        {"x\x80y", "<FEFF0078FFFD0079>"},
        {"\xC0\xAF", "<FEFFFFFDFFFD>"},
        {"\xE2\x80", "<FEFFFFFDFFFD>"},
        {"\xED\xA0\x80", "<FEFFFFFDFFFDFFFD>"},
    };
    for (const auto &[utf8, pdf] : cases) {
        EXPECT_EQ(pdfTextString(utf8), pdf) << utf8;
    }
}

std::uintmax_t temporaryFileSize(const std::filesystem::path &folder) {
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".tmp") {
            return entry.file_size();
        }
    }
    return 0;
}

// Each page is in the file once added, so memory does not grow with the pages.
TEST(PdfDocument, PagesGoToTheFileAsTheyAreAdded) {
    TempFolder folder;
    const image::Raster page = r57::testing::noise(400, 300, 5);
    std::vector<unsigned char> zlib;
    ASSERT_TRUE(deflateFilteredRows(page, deflateBandsFor(page), zlib));
    ASSERT_GT(zlib.size(), 256u * 1024);
    PdfDocumentWriter writer(folder.path() / "album.pdf", infoFor("streamed"));
    std::uintmax_t before = temporaryFileSize(folder.path());
    for (int i = 1; i <= 3; ++i) {
        ASSERT_TRUE(writer.addPage(page, std::to_string(i)));
        const std::uintmax_t after = temporaryFileSize(folder.path());
        // All but what the file's buffer (256 KiB) still holds.
        EXPECT_GT(after + 256 * 1024, before + zlib.size()) << "page " << i;
        before = after;
    }
    EXPECT_EQ(folder.names().size(), 1u);
    ASSERT_TRUE(writer.commit());
    EXPECT_EQ(folder.names(), std::vector<std::string>{"album.pdf"});
    EXPECT_GT(std::filesystem::file_size(folder.path() / "album.pdf"), 3 * zlib.size());
}

TEST(PdfDocument, WithoutCommitNothingIsLeftAndTheEarlierFileStays) {
    TempFolder folder;
    const auto earlier = folder.path() / "earlier.pdf";
    std::ofstream(earlier) << "earlier contents";
    for (const auto &target : {earlier, folder.path() / "fresh.pdf"}) {
        PdfDocumentWriter writer(target, infoFor("dropped"));
        ASSERT_TRUE(writer.addPage(r57::testing::noise(300, 200, 2), "1"));
        ASSERT_TRUE(writer.addPage(image::Raster(20, 10), "2"));
    }
    {
        // No pages: nothing a reader would open.
        PdfDocumentWriter writer(earlier, infoFor("empty"));
        EXPECT_FALSE(writer.commit());
        EXPECT_FALSE(writer.ok());
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"earlier.pdf"});
    EXPECT_TRUE(test::holds(earlier, "earlier contents"));
}

TEST(PdfDocument, FailuresStopTheDocumentAndKeepTheEarlierFile) {
    TempFolder folder;
    {
        PdfDocumentWriter writer(folder.path() / "missing" / "album.pdf", infoFor("x"));
        EXPECT_FALSE(writer.ok());
        EXPECT_EQ(writer.systemError(), ENOENT);
        EXPECT_FALSE(writer.addPage(image::Raster(8, 8), "1"));
        EXPECT_FALSE(writer.commit());
    }
    {
        // A page that cannot be made fails the document: an album must not lose a page unseen.
        PdfDocumentWriter writer(folder.path() / "album.pdf", infoFor("x"));
        EXPECT_FALSE(writer.addPage(image::Raster(), "empty"));
        EXPECT_FALSE(writer.ok());
        EXPECT_EQ(writer.systemError(), 0);
        EXPECT_FALSE(writer.addPage(image::Raster(8, 8), "1"));
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_TRUE(folder.names().empty());

    const auto file = folder.path() / "album.pdf";
    std::ofstream(file) << "earlier contents";
    {
        test::FileSizeLimit limit(600 * 1024);
        ASSERT_TRUE(limit.active());
        PdfDocumentWriter writer(file, infoFor("full disk"));
        int added = 0;
        while (added < 10 && writer.addPage(r57::testing::noise(300, 200, 9), "p")) {
            ++added;
        }
        EXPECT_LT(added, 10);
        EXPECT_FALSE(writer.ok());
        EXPECT_EQ(writer.systemError(), EFBIG);
        EXPECT_FALSE(writer.commit());
    }
    EXPECT_EQ(folder.names(), std::vector<std::string>{"album.pdf"});
    EXPECT_TRUE(test::holds(file, "earlier contents"));
}

} // namespace
} // namespace r57::output
