// A slide with known words composed onto a scan of the simulated board, saved as a PDF: poppler
// finds every word where the warp puts its drawn box, also after the projection is moved by
// hand (the words placed again, not recognised again), on a 4:3 and a 16:9 screen; a save
// without words has no text, and JPEG and PNG do not change.
#include "output/composition_words.h"
#include "output/pdf_page.h"
#include "output/save_composed_scan.h"
#include "text/text_recognition.h"
#include "text/word_placement.h"

#include "pdf_words.h"
#include "scan_image.h"
#include "slide_fixture.h"
#include "temp_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

namespace r57::text {
namespace {

using r57::testing::PdfWordBox;

// The bytes are written unchanged in binary mode, so the file is the generated PNG exactly.
void writeFile(const std::filesystem::path &file, const std::vector<std::uint8_t> &bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Reads the whole file in binary mode, so comparing two saves compares every byte.
std::string fileBytes(const std::filesystem::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// One screen shape: a name for the trace, its pixel size, and the text lines drawn on its slide.
struct ScreenCase {
    const char *name;
    int width;
    int height;
    std::vector<test::SlideLine> lines;
};

// A 4:3 and a 16:9 screen, so word placement is checked on both aspect ratios. Every word on each
// slide is distinct, which lets a word be looked up in the PDF by its text alone.
const ScreenCase kScreens[] = {
    {"4:3",
     1024,
     768,
     {{"Fractions", 80, 110, 64},
      {"Halves and quarters", 80, 330, 48},
      {"Compare them", 80, 480, 48}}},
    {"16:9",
     1920,
     1080,
     {{"Volcanoes", 120, 150, 90},
      {"Magma rises slowly", 120, 500, 70},
      {"Lava cools", 120, 760, 70}}},
};

// Every drawn word must be where the composition lays its box, scaled to the written image and
// placed on the page as the writer places it, within a hundredth of the page's width.
void expectWordsOnTheirBoxes(const std::filesystem::path &pdf, const ScreenshotText &drawn,
                             const image::Composition &composition, int mergedWidth,
                             int mergedHeight, const output::SaveReport &saved) {
    // complaint collects whatever pdfWordBoxes reports while reading, and it must stay empty.
    std::string complaint;
    const std::vector<PdfWordBox> found = r57::testing::pdfWordBoxes(pdf, &complaint);
    EXPECT_EQ(complaint, "");
    // Word boxes are laid out in the merged composition's pixels and then scaled to the saved
    // image. For example, a 2000-pixel merged width saved at 1000 pixels scales x by 0.5.
    const PlacedWords placed = scaleWords(output::compositionWords(drawn, composition),
                                          static_cast<double>(saved.width) / mergedWidth,
                                          static_cast<double>(saved.height) / mergedHeight);
    // Where the image lies on the PDF page; sx and sy turn saved-image pixels into page units.
    const output::PdfPlacement at = output::pdfPlacement(saved.width, saved.height);
    const double sx = static_cast<double>(at.width) / saved.width;
    const double sy = static_cast<double>(at.height) / saved.height;
    // PDF page coordinates count up from the bottom, while the extracted boxes count down from the
    // top. top is the image's top edge measured from the page's top, so a point's page y is top
    // plus p.y times sy.
    const double top = output::kPdfPageHeight - at.y - at.height;
    // One hundredth of the page width in page units, applied to every edge of every word.
    const double tolerance = 0.01 * output::kPdfPageWidth;
    // Each placed word is matched to the first PDF word with the same text; because the slide's
    // words are distinct, that is its own box.
    for (const PlacedWord &word : placed) {
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const PdfWordBox &f) { return f.text == word.text; });
        ASSERT_NE(it, found.end()) << "\"" << word.text << "\" is not in the PDF";
        // The upright bounding box of the warped word's corners, in page units, to compare with
        // the upright box the extraction reports.
        double xMin = 1e9, xMax = -1e9, yMin = 1e9, yMax = -1e9;
        for (const PointF &p : word.corners) {
            xMin = std::min(xMin, at.x + p.x * sx);
            xMax = std::max(xMax, at.x + p.x * sx);
            yMin = std::min(yMin, top + p.y * sy);
            yMax = std::max(yMax, top + p.y * sy);
        }
        EXPECT_NEAR(it->xMin, xMin, tolerance) << word.text;
        EXPECT_NEAR(it->xMax, xMax, tolerance) << word.text;
        EXPECT_NEAR(it->yMin, yMin, tolerance) << word.text;
        EXPECT_NEAR(it->yMax, yMax, tolerance) << word.text;
    }
    // Every placed word was found above, so equal counts mean the PDF holds no extra words.
    EXPECT_EQ(found.size(), placed.size()) << "words in the PDF that were never drawn";
}

TEST(ComposedTextPdf, WordsLieWhereTheWarpPutsThemAndFollowAnAdjustment) {
    if (!r57::testing::havePdftotext()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    // Each screen gets its own temporary folder, board scan and slide, so no file from one case is
    // read in the other.
    for (const ScreenCase &screen : kScreens) {
        SCOPED_TRACE(screen.name);
        r57::testing::TempFolder folder;
        boardsim::ScanSpec spec;
        spec.monitorWidth = screen.width;
        spec.monitorHeight = screen.height;
        // A fixed seed makes the simulated scan the same on every run.
        spec.seed = 5;
        const auto board = folder.path() / "GBImage.png";
        writeFile(board, boardsim::generateScanPng(spec));
        const test::Slide slide = test::drawSlide(screen.width, screen.height, screen.lines);
        auto shot = std::make_shared<const image::Raster>(slide.image);

        // Real recognition with default settings supplies the words saved into the PDF, while the
        // check compares their positions with slide.drawn, the words as drawn.
        const RecognitionResult recognised = recogniseWords(*shot, {});
        ASSERT_EQ(recognised.status, RecognitionStatus::Ok) << recognised.message;
        // The recognised words, together with the size of the screenshot they were found in.
        const ScreenshotText text{shot->width(), shot->height(), recognised.words};

        image::ComposeSettings settings;
        settings.markColour = 1;
        image::ComposedScan scan = image::ComposeScan(board, {}, shot, settings);
        ASSERT_TRUE(scan.composed()) << scan.message;
        // atDefaultPosition would mean the projection was placed without finding the marks, so the
        // warp being checked would not come from detection.
        ASSERT_FALSE(scan.composition.atDefaultPosition) << "the marks were not found";
        // This merged size scales the words for the adjusted save as well.
        const int mergedWidth = scan.composition.base->width();
        const int mergedHeight = scan.composition.base->height();

        const auto pdf = folder.path() / "capture.pdf";
        const output::SaveReport saved =
            output::SaveComposedScan(scan, pdf, output::FileTypeCode::Pdf, false, &text);
        ASSERT_EQ(saved.outcome, output::SaveOutcome::Saved);
        expectWordsOnTheirBoxes(pdf, slide.drawn, scan.composition, mergedWidth, mergedHeight,
                                saved);

        // Moved right and down, its right side taller: the kept words go with it.
        image::ProjectionLook look{scan.composition.quad.p,
                                   {scan.composition.projectionPosition.x + 120,
                                    scan.composition.projectionPosition.y + 60}};
        // Corner 1 moves up and corner 2 moves down by 40 each, so the right side grows by 80
        // pixels on top of the shift of 120 right and 60 down.
        look.quad[1].y -= 40;
        look.quad[2].y += 40;
        // The first scan's detection and found marks are reused with the new look, and the same
        // text is passed to the save, so the words are placed again rather than recognised again.
        image::ComposedScan adjusted =
            image::ComposeScanAt(board, {}, shot, settings, {scan.detected, scan.foundMarks}, look);
        ASSERT_TRUE(adjusted.composed()) << adjusted.message;
        const auto moved = folder.path() / "adjusted.pdf";
        const output::SaveReport savedMoved =
            output::SaveComposedScan(adjusted, moved, output::FileTypeCode::Pdf, false, &text);
        ASSERT_EQ(savedMoved.outcome, output::SaveOutcome::Saved);
        expectWordsOnTheirBoxes(moved, slide.drawn, adjusted.composition, mergedWidth, mergedHeight,
                                savedMoved);

        // Without words: no text. The images do not depend on them.
        const auto plain = folder.path() / "plain.pdf";
        // Without the words argument, the PDF must have no text layer at all.
        ASSERT_EQ(output::SaveComposedScan(scan, plain, output::FileTypeCode::Pdf, false).outcome,
                  output::SaveOutcome::Saved);
        EXPECT_TRUE(r57::testing::pdfWordBoxes(plain).empty());
        // PNG and JPEG saves with and without words must be byte-identical, so the words can only
        // affect PDFs.
        for (const auto type : {output::FileTypeCode::Png, output::FileTypeCode::Jpeg}) {
            // Both image types reuse the same two names, and each save overwrites the one before.
            const auto a = folder.path() / "a.img";
            const auto b = folder.path() / "b.img";
            ASSERT_EQ(output::SaveComposedScan(scan, a, type, false, &text).outcome,
                      output::SaveOutcome::Saved);
            ASSERT_EQ(output::SaveComposedScan(scan, b, type, false).outcome,
                      output::SaveOutcome::Saved);
            EXPECT_EQ(fileBytes(a), fileBytes(b));
        }
    }
}

} // namespace
} // namespace r57::text
