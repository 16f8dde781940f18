// The invisible text layer read back by poppler: pdftotext finds each word, with its characters,
// where its box lies on the page, in the one-page and the many-page writer alike; the rendered
// page does not change; a page without words has no text.
#include "output/pdf_document.h"
#include "output/pdf_page.h"
#include "output/pdf_text_layer.h"
#include "output/pdf_writer.h"

#include "child_process.h"
#include "pdf_words.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

using r57::testing::PdfWordBox;
using r57::testing::TempFolder;

// Every word box here is in pixels of a 1200 × 900 image. expectedBox is always called with these
// two sizes, so each image given to the writers must be this size.
constexpr int kWidth = 1200;
constexpr int kHeight = 900;

// Builds an upright quad with its corners in the order top-left, top-right, bottom-right,
// bottom-left. Coordinates are image pixels, with y growing downward.
text::PlacedWord box(std::string word, double left, double top, double right, double bottom) {
    return {std::move(word), {{{left, top}, {right, top}, {right, bottom}, {left, bottom}}}};
}

// Words upright and on a slanted quadrilateral, non-ASCII ones and one beyond the plane.
text::PlacedWords sampleWords() {
    // Parentheses, "<" and "&" must come back unchanged through pdftotext, just like the accented
    // letters.
    text::PlacedWords words{box("Lesson", 100, 80, 400, 160), box("Größe", 500, 80, 760, 150),
                            box("naïve(x)", 100, 400, 380, 450), box("a<b&c", 800, 700, 1000, 760)};
    // A word on a quad whose right side is lower, as after a perspective warp, and words turned
    // a quarter either way.
    words.push_back({"tilted", {{{600, 300}, {900, 330}, {900, 380}, {600, 350}}}});
    // This quad starts at the bottom-left corner and its first edge runs up the image, so the text
    // goes upward. The next quad's first edge runs downward. Only their bounds are checked, so the
    // direction shows up in the text layer, not in the expected box.
    words.push_back({"upward", {{{1000, 500}, {1000, 200}, {1060, 200}, {1060, 500}}}});
    words.push_back({"downward", {{{1150, 200}, {1150, 600}, {1090, 600}, {1090, 200}}}});
    return words;
}

// The expected box on the page, in pdftotext's points from the top-left: the bounds of the
// word's corners.
struct PageBox {
    double xMin, yMin, xMax, yMax;
};
// Each corner is mapped from image pixels to page points: x becomes at.x + p.x·sx. Since
// PdfPlacement's y counts from the page bottom, the image top lies at page height − at.y −
// at.height, measured from the top. For example, a corner at x = 600 lands at at.x + at.width / 2.
// The ±1e9 starting values make the first corner set all four bounds.
PageBox expectedBox(const text::PlacedWord &word, int width, int height) {
    const PdfPlacement at = pdfPlacement(width, height);
    const double sx = static_cast<double>(at.width) / width;
    const double sy = static_cast<double>(at.height) / height;
    const double top = kPdfPageHeight - at.y - at.height;
    PageBox b{1e9, 1e9, -1e9, -1e9};
    for (const text::PointF &p : word.corners) {
        b.xMin = std::min(b.xMin, at.x + p.x * sx);
        b.xMax = std::max(b.xMax, at.x + p.x * sx);
        b.yMin = std::min(b.yMin, top + p.y * sy);
        b.yMax = std::max(b.yMax, top + p.y * sy);
    }
    return b;
}

// Only the first box with the same text on the given page is compared, so a repeated word would
// always be checked against its first copy. The tolerance is 1% of the page width on each edge.
void expectWordsWhereTheirBoxesAre(const std::filesystem::path &pdf, const text::PlacedWords &words,
                                   int page = 1) {
    std::string error;
    const std::vector<PdfWordBox> found = r57::testing::pdfWordBoxes(pdf, &error);
    EXPECT_EQ(error, "") << "poppler complained";
    const double tolerance = 0.01 * kPdfPageWidth;
    for (const text::PlacedWord &word : words) {
        const auto it = std::find_if(found.begin(), found.end(), [&](const PdfWordBox &f) {
            return f.text == word.text && f.page == page;
        });
        // An ASSERT inside this void helper only returns from the helper. The calling test goes
        // on.
        ASSERT_NE(it, found.end()) << word.text << " not found on page " << page;
        const PageBox want = expectedBox(word, kWidth, kHeight);
        EXPECT_NEAR(it->xMin, want.xMin, tolerance) << word.text;
        EXPECT_NEAR(it->xMax, want.xMax, tolerance) << word.text;
        EXPECT_NEAR(it->yMin, want.yMin, tolerance) << word.text;
        EXPECT_NEAR(it->yMax, want.yMax, tolerance) << word.text;
    }
}

// Reads the whole file as binary. A missing file gives an empty string.
std::string fileBytes(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The page rendered by pdftoppm, as PPM bytes.
std::string rendered(const std::filesystem::path &pdf, const std::filesystem::path &stem) {
    // Renders at 30 dots per inch. Comparing the PPM bytes of the page with words and the page
    // without them shows the text layer changes no pixel.
    const r57::testing::RunResult result = r57::testing::runProgram(
        {"/usr/bin/pdftoppm", "-r", "30", "-singlefile", pdf.string(), stem.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return fileBytes(stem.string() + ".ppm");
}

using Writer = std::function<bool(const std::filesystem::path &, const image::Raster &,
                                  const text::PlacedWords &)>;

struct WriterCase {
    const char *name;
    Writer write;
};

// Both writers sit behind one signature so each check runs against the one-page and the many-page
// writer. In the second lambda, a failed addPage short-circuits past commit, and the writer is
// destroyed without committing.
std::vector<WriterCase> writers() {
    return {
        {"one page",
         [](const std::filesystem::path &file, const image::Raster &image,
            const text::PlacedWords &words) {
             return WritePdfFile(file, image, {}, words) == kWriteOk;
         }},
        {"many pages",
         [](const std::filesystem::path &file, const image::Raster &image,
            const text::PlacedWords &words) {
             PdfDocumentWriter writer(file, {"Album", "", "R57 Software", "", {}});
             return writer.addPage(image, "one", words) && writer.commit();
         }},
    };
}

TEST(PdfTextLayer, WordsAreFoundWhereTheyLieAndTheImageLooksTheSame) {
    if (!r57::testing::havePdftotext() || !std::filesystem::exists("/usr/bin/pdftoppm")) {
        GTEST_SKIP() << "poppler's tools are not installed";
    }
    const image::Raster image = r57::testing::makePattern(kWidth, kHeight);
    const text::PlacedWords words = sampleWords();
    for (const WriterCase &writer : writers()) {
        SCOPED_TRACE(writer.name);
        TempFolder folder;
        const auto withText = folder.path() / "text.pdf";
        const auto plain = folder.path() / "plain.pdf";
        ASSERT_TRUE(writer.write(withText, image, words));
        // The same image without words gives the reference for both the empty-text check and the
        // rendering comparison.
        ASSERT_TRUE(writer.write(plain, image, {}));
        expectWordsWhereTheirBoxesAre(withText, words);
        EXPECT_TRUE(r57::testing::pdfWordBoxes(plain).empty()) << "a page without words has text";
        EXPECT_EQ(rendered(withText, folder.path() / "text"),
                  rendered(plain, folder.path() / "plain"))
            << "the text layer shows";
    }
}

// Calls the operator builder directly, so no tools are needed.
TEST(PdfTextLayer, CharactersBeyondThePlaneAndEmptyBoxes) {
    const PdfPlacement at = pdfPlacement(kWidth, kHeight);
    // U+1F600 is one replacement character; a box without area and an empty word are left out.
    const std::string operators =
        pdfTextLayerOperators({box("a\xF0\x9F\x98\x80", 10, 10, 50, 30),
                               box("flat", 10, 10, 50, 10), box("", 0, 0, 9, 9)},
                              kWidth, kHeight, at);
    // The word comes out as "a", one U+FFFD in place of the emoji, and a trailing space, all in
    // one hex string.
    EXPECT_NE(operators.find("<0061FFFD0020> Tj"), std::string::npos) << operators;
    // There is no second Tj, so the flat box and the empty word add no text.
    EXPECT_EQ(operators.find("Tj", operators.find("Tj") + 1), std::string::npos) << operators;
    // A layer with only a flat box gives no operators at all, not an empty text block.
    EXPECT_EQ(pdfTextLayerOperators({box("flat", 10, 10, 50, 10)}, kWidth, kHeight, at), "");
}

TEST(PdfTextLayer, TheManyPageWriterKeepsEachPagesWordsOnItsPage) {
    if (!r57::testing::havePdftotext()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    TempFolder folder;
    const auto file = folder.path() / "album.pdf";
    const image::Raster image = r57::testing::makePattern(kWidth, kHeight);
    const text::PlacedWords first{box("first", 100, 100, 300, 160)};
    const text::PlacedWords third{box("third", 700, 600, 900, 660)};
    PdfDocumentWriter writer(file, {"Album", "", "R57 Software", "", {}});
    ASSERT_TRUE(writer.addPage(image, "1", first));
    ASSERT_TRUE(writer.addPage(image, "2"));
    ASSERT_TRUE(writer.addPage(image, "3", third));
    ASSERT_TRUE(writer.commit());
    expectWordsWhereTheirBoxesAre(file, first, 1);
    expectWordsWhereTheirBoxesAre(file, third, 3);
    // Page 2 got no words, and exactly two words exist in the file, so no word was repeated on
    // another page.
    EXPECT_EQ(r57::testing::pdfWordBoxes(file).size(), 2U);
}

} // namespace
} // namespace r57::output
