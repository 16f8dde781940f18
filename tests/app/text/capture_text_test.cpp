// A capture's text recognition through the shared delivery, with a scripted board and a slide
// for the projector: its PDF and its album page get the slide's words, the window showing it is
// handed the recognition, and with recognition off neither has text.
#include "workflow_fakes.h"

#include "album/album_library.h"
#include "album/page_words.h"

#include "pdf_words.h"
#include "scan_image.h"
#include "slide_fixture.h"

#include <algorithm>

namespace r57::text {
namespace {

namespace fs = std::filesystem;

// Fixture on top of the workflow test base. SetUp gives the screen a slide with known words and
// gives the network link a simulated board scan. expected keeps the slide's words sorted so they
// can be compared with sorted words read back from a PDF.
class CaptureText : public r57::testing::WorkflowTest {
protected:
    void SetUp() override {
        // Two lines of text on a 1024 by 768 slide; slide.drawn holds the words as drawn, which
        // are the ground truth the recognition must match.
        const test::Slide slide =
            test::drawSlide(1024, 768, {{"Molecules", 70, 110, 64}, {"Atoms bond", 70, 380, 48}});
        screen.picture = slide.image;
        for (const RecognisedWord &w : slide.drawn.words)
            expected.push_back(w.text);
        // Sorted because the recognised or extracted words can come back in a different order from
        // the drawing; every comparison below is between sorted lists.
        std::sort(expected.begin(), expected.end());
        boardsim::ScanSpec spec;
        // The default scan spec; its PNG bytes become what the board returns over the network
        // connection.
        const std::vector<std::uint8_t> png = boardsim::generateScanPng(spec);
        lan.image.assign(png.begin(), png.end());
    }

    // A fresh request and workflow are built on every call, and tasks is copied into the request,
    // so a caller can change one tasks value and capture again with it.
    capture::CaptureOutcome captureWith(const capture::CaptureTasks &tasks) {
        capture::CaptureRequest r = request(capture::ConnectionMode::Network);
        r.compose.markColour = 1;
        r.tasks = tasks;
        return capture::CaptureWorkflow(ports()).run(r);
    }

    // Keeps only the texts of the PDF's word boxes, sorted so the result compares directly with
    // expected; a PDF with no text layer gives an empty list.
    std::vector<std::string> pdfWords(const fs::path &pdf) {
        std::vector<std::string> words;
        for (const auto &w : r57::testing::pdfWordBoxes(pdf))
            words.push_back(w.text);
        std::sort(words.begin(), words.end());
        return words;
    }

    r57::testing::TempFolder out;
    std::vector<std::string> expected;
};

TEST_F(CaptureText, ThePdfAndTheAlbumPageGetTheSlidesWords) {
    // pdfWords depends on pdftotext, so without it the test is skipped rather than failed.
    if (!r57::testing::havePdftotext())
        GTEST_SKIP() << "pdftotext is not installed";
    std::string error;
    // The current album lives under the temporary folder; when it cannot be opened, the result is
    // empty and error says why, which the assertion prints.
    const auto album =
        album::currentAlbum(out.path() / "albums", std::chrono::system_clock::now(), error);
    ASSERT_TRUE(album) << error;
    capture::CaptureTasks tasks;
    tasks.saveTo = out.path() / "lesson.pdf";
    tasks.album = *album;
    // An engaged optional, even with default settings, turns recognition on; reset() further down
    // turns it off.
    tasks.recognition = RecognitionSettings{};
    const capture::CaptureOutcome outcome = captureWith(tasks);
    ASSERT_EQ(outcome.end, capture::CaptureEnd::Composed) << outcome.reason;
    EXPECT_EQ(pdfWords(tasks.saveTo), expected);
    ASSERT_NE(outcome.albumPage, 0);
    const auto kept = album::readPageWords(*album, outcome.albumPage);
    ASSERT_TRUE(kept.has_value()) << "the page keeps the words once the capture returns";
    EXPECT_EQ(kept->words.size(), expected.size());
    // show was left false, so the capture must not hand anything to the image window.
    EXPECT_EQ(imageWindow.text, nullptr) << "nothing was shown";

    // Off: neither has text.
    tasks.recognition.reset();
    // A new file name keeps this plain PDF apart from the searchable one; the capture also adds a
    // second album page, plain.albumPage, which must have no words.
    tasks.saveTo = out.path() / "plain.pdf";
    const capture::CaptureOutcome plain = captureWith(tasks);
    ASSERT_EQ(plain.end, capture::CaptureEnd::Composed) << plain.reason;
    EXPECT_TRUE(pdfWords(tasks.saveTo).empty());
    EXPECT_FALSE(album::readPageWords(*album, plain.albumPage).has_value());
}

TEST_F(CaptureText, TheWindowIsHandedTheRecognitionAndThePageGetsItsWordsLater) {
    std::string error;
    const auto album =
        album::currentAlbum(out.path() / "albums", std::chrono::system_clock::now(), error);
    ASSERT_TRUE(album) << error;
    imageWindow.album = *album;
    capture::CaptureTasks tasks;
    // With show set and no saveTo, the recognition goes to the window and the album page gets its
    // words only when the recognition ends, so the test waits before reading either.
    tasks.show = true;
    tasks.album = *album;
    tasks.recognition = RecognitionSettings{};
    const capture::CaptureOutcome outcome = captureWith(tasks);
    ASSERT_EQ(outcome.end, capture::CaptureEnd::Composed) << outcome.reason;
    ASSERT_NE(imageWindow.text, nullptr);
    // Only once wait() reports the end are text() and the page's words read; reading them earlier
    // would race the recognition's thread.
    ASSERT_TRUE(imageWindow.text->wait());
    const std::optional<ScreenshotText> words = imageWindow.text->text();
    ASSERT_TRUE(words.has_value());
    EXPECT_EQ(words->words.size(), expected.size());
    // Written on the recognition's thread before its end was announced.
    EXPECT_TRUE(album::readPageWords(*album, outcome.albumPage).has_value());

    // A language without data: the PDF is written, without text, and the package is named.
    capture::CaptureTasks missing;
    missing.saveTo = out.path() / "missing.pdf";
    missing.recognition = RecognitionSettings{};
    // "zzz" is a language with no installed data, so recognition fails, yet the capture still ends
    // Composed and writes the PDF.
    missing.recognition->languages = {"zzz"};
    const capture::CaptureOutcome told = captureWith(missing);
    ASSERT_EQ(told.end, capture::CaptureEnd::Composed) << told.reason;
    EXPECT_TRUE(fs::exists(missing.saveTo));
    // The error names the package that would supply the language, formed from tesseract-ocr- and
    // the language code.
    EXPECT_NE(told.recognitionError.find("tesseract-ocr-zzz"), std::string::npos)
        << told.recognitionError;
}

} // namespace
} // namespace r57::text
