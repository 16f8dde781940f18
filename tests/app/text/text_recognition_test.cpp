// The recogniser on slides drawn with Qt: every printed word found, with its box, in one
// language and in two; a missing language named with its package; a slide without text gives
// no words; a cancelled recognition ends early; the pending recognition hands on its words.
#include "text/pending_text.h"
#include "text/recognition_languages.h"
#include "text/text_recognition.h"
#include "text/words_json.h"

#include "slide_fixture.h"
#include "temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace r57::text {
namespace {

using test::drawSlide;
using test::Slide;
using test::SlideLine;

// How far a recognised box may lie from the drawn one: the glyphs' anti-aliased fringe.
constexpr int kBoxSlack = 4;

// Matches each drawn word to the first found word with the same text, so a word drawn twice would
// be checked against one box. Every edge must lie within kBoxSlack: a drawn right edge at 300
// accepts 296 to 304.
void expectDrawnWordsFound(const ScreenshotText &drawn, const RecognisedWords &found) {
    for (const RecognisedWord &word : drawn.words) {
        const auto it = std::find_if(found.begin(), found.end(),
                                     [&](const RecognisedWord &f) { return f.text == word.text; });
        // ASSERT ends this helper at the first missing word, so the box checks below never read
        // found.end().
        ASSERT_NE(it, found.end()) << "\"" << word.text << "\" was not recognised";
        EXPECT_NEAR(it->box.x, word.box.x, kBoxSlack) << word.text;
        EXPECT_NEAR(it->box.y, word.box.y, kBoxSlack) << word.text;
        EXPECT_NEAR(it->box.x + it->box.width, word.box.x + word.box.width, kBoxSlack) << word.text;
        EXPECT_NEAR(it->box.y + it->box.height, word.box.y + word.box.height, kBoxSlack)
            << word.text;
        EXPECT_GE(it->confidence, kMinimumWordConfidence) << word.text;
    }
    // Every drawn word was found, so equal counts mean nothing extra was read.
    EXPECT_EQ(found.size(), drawn.words.size()) << "words found that were never drawn";
}

struct SlideCase {
    const char *name;
    int width;
    int height;
    const char *languages;
    std::vector<SlideLine> lines;
};

// Each line gives text, x, baseline and pixel size. The German words with umlauts and ß are why
// the second slide reads with eng+deu.
const SlideCase kSlides[] = {
    {"4:3, English",
     1024,
     768,
     "eng",
     {{"Photosynthesis", 60, 110, 64},
      {"Plants turn light into energy", 60, 300, 44},
      {"Chlorophyll absorbs sunlight", 60, 420, 44}}},
    {"16:9, English and German",
     1920,
     1080,
     "eng+deu",
     {{"Wiederholung", 100, 150, 80},
      {"Größere Übungen für Schüler", 100, 450, 60},
      {"Reading comes first", 100, 650, 60}}},
};

TEST(TextRecognition, FindsEveryPrintedWordInItsBox) {
    for (const SlideCase &c : kSlides) {
        SCOPED_TRACE(c.name);
        const Slide slide = drawSlide(c.width, c.height, c.lines);
        RecognitionSettings settings;
        settings.languages = parseLanguages(c.languages);
        const RecognitionResult result = recogniseWords(slide.image, settings);
        // An error status stops this case and prints the recogniser's message, so the box checks
        // run only on a successful read.
        ASSERT_EQ(result.status, RecognitionStatus::Ok) << result.message;
        expectDrawnWordsFound(slide.drawn, result.words);
    }
}

TEST(TextRecognition, NothingToReadAndNothingToReadWith) {
    const Slide blank = drawSlide(1024, 768, {});
    // Default settings are enough to read a blank slide, which must succeed with no words rather
    // than fail.
    const RecognitionResult empty = recogniseWords(blank.image, {});
    EXPECT_EQ(empty.status, RecognitionStatus::Ok) << empty.message;
    EXPECT_TRUE(empty.words.empty());

    // A language without its data: named, with the package to install, and nothing read.
    RecognitionSettings missing;
    missing.languages = {"eng", "xyz_old"};
    const RecognitionResult noData = recogniseWords(blank.image, missing);
    EXPECT_EQ(noData.status, RecognitionStatus::MissingLanguage);
    // Only the language without data is named, not eng, which is installed.
    EXPECT_EQ(noData.missing, std::vector<std::string>{"xyz_old"});
    // The message names the package in the form languagePackage gives, with the underscore turned
    // into a hyphen.
    EXPECT_NE(noData.message.find("tesseract-ocr-xyz-old"), std::string::npos) << noData.message;

    // An empty data folder has no language at all.
    r57::testing::TempFolder folder;
    RecognitionSettings elsewhere;
    elsewhere.dataFolder = folder.path();
    EXPECT_EQ(recogniseWords(blank.image, elsewhere).status, RecognitionStatus::MissingLanguage);
    // An empty raster fails outright instead of reporting a missing language.
    EXPECT_EQ(recogniseWords(image::Raster(), {}).status, RecognitionStatus::Failed);
    RecognitionSettings none;
    // Recognition fails when the list is cleared, which shows that the default settings carry a
    // language.
    none.languages.clear();
    EXPECT_EQ(recogniseWords(blank.image, none).status, RecognitionStatus::Failed);
}

TEST(TextRecognition, LanguageNames) {
    // Plus, comma and space all split. The repeated eng is dropped, and ../x, which is no language
    // name, is left out.
    EXPECT_EQ(parseLanguages("eng+deu, fra eng ../x chi_sim"),
              (std::vector<std::string>{"eng", "deu", "fra", "chi_sim"}));
    EXPECT_EQ(joinLanguages({"eng", "deu"}), "eng+deu");
    EXPECT_EQ(languagePackage("chi_sim"), "tesseract-ocr-chi-sim");
    const std::vector<std::string> installed = installedLanguages(languageDataFolder());
    EXPECT_NE(std::find(installed.begin(), installed.end(), "eng"), installed.end());
    // osd must never be listed among the installed languages.
    EXPECT_EQ(std::find(installed.begin(), installed.end(), "osd"), installed.end());
}

TEST(TextRecognition, CancelledBeforeItEnds) {
    const Slide slide = drawSlide(1920, 1080, kSlides[1].lines);
    // Cancel is set before the call, so the recogniser ends early with Cancelled.
    const std::atomic<bool> cancel{true};
    EXPECT_EQ(recogniseWords(slide.image, {}, &cancel).status, RecognitionStatus::Cancelled);
}

TEST(PendingText, HandsOnTheWordsOnceRecognised) {
    const Slide slide = drawSlide(1024, 768, kSlides[0].lines);
    auto shot = std::make_shared<const image::Raster>(slide.image);
    const auto pending = PendingText::start(shot, {});
    // The test drops its own pointer here, so the pending recognition must keep its own share of
    // the raster.
    shot.reset();
    std::atomic<int> told{0};
    pending->whenDone([&](const PendingText &) { ++told; });
    // wait() with no predicate blocks until the recognition ends and then returns true.
    ASSERT_TRUE(pending->wait());
    EXPECT_TRUE(pending->ready());
    EXPECT_EQ(told.load(), 1);
    const std::optional<ScreenshotText> text = pending->text();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->width, 1024);
    EXPECT_EQ(text->height, 768);
    expectDrawnWordsFound(slide.drawn, text->words);
    // Told at once once it ended.
    pending->whenDone([&](const PendingText &) { ++told; });
    EXPECT_EQ(told.load(), 2);

    // Through words.json and back.
    const std::optional<ScreenshotText> read =
        screenshotTextFromJson(screenshotTextJson(*text).dump());
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->words.size(), text->words.size());
    EXPECT_EQ(read->words.front().box, text->words.front().box);
    EXPECT_EQ(read->words.front().text, text->words.front().text);
}

TEST(PendingText, AWaitGivenUpAndARecognitionCancelled) {
    const Slide slide = drawSlide(1920, 1080, kSlides[1].lines);
    RecognitionSettings settings;
    settings.languages = {"eng", "deu"};
    const auto pending =
        PendingText::start(std::make_shared<const image::Raster>(slide.image), settings);
    int asked = 0;
    // Given up at the first question, long before the recogniser is done.
    EXPECT_FALSE(pending->wait([&] { return ++asked < 1; }));
    // asked is exactly 1, so wait consults the predicate once before giving up and does not keep
    // asking.
    EXPECT_EQ(asked, 1);
    // cancel() still reaches the running recognition after the abandoned wait. The blocking wait
    // then returns true because the recognition ended, though with Cancelled.
    pending->cancel();
    ASSERT_TRUE(pending->wait());
    EXPECT_EQ(pending->result().status, RecognitionStatus::Cancelled);
    // A cancelled recognition hands on no text at all, not an empty word list.
    EXPECT_FALSE(pending->text().has_value());
}

TEST(WordsJson, DamagedDocumentsAreRefusedOrSkipped) {
    EXPECT_FALSE(screenshotTextFromJson("not json").has_value());
    EXPECT_FALSE(screenshotTextFromJson("[]").has_value());
    // A zero width refuses the whole document.
    EXPECT_FALSE(screenshotTextFromJson(R"({"width":0,"height":5,"words":[]})").has_value());
    // Only the first of four entries is well formed: text 7 is not a string, [1,2] has two
    // numbers, and "3" is a string. Those three words are skipped while the document itself is
    // kept.
    const auto read = screenshotTextFromJson(
        R"({"width":10,"height":5,"words":[{"text":"ok","box":[1,2,3,4]},{"text":7},)"
        R"({"text":"x","box":[1,2]},{"text":"y","box":[1,2,"3",4]}]})");
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->words.size(), 1U);
    EXPECT_EQ(read->words[0].box, (WordBox{1, 2, 3, 4}));
}

} // namespace
} // namespace r57::text
