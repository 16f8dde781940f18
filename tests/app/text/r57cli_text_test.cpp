// r57cli and text recognition end to end, on a slide drawn with Qt and a scan of the simulated
// board: compose gives a PDF whose words poppler finds, or none with --no-ocr; a missing
// language names its package and the PDF has no text; images do not change; ocr prints the
// words; an album page keeps its words for the export, which recognises a page without them.
#include "child_process.h"
#include "pdf_words.h"
#include "scan_image.h"
#include "slide_fixture.h"
#include "temp_folder.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace r57::text {
namespace {

namespace fs = std::filesystem;
using r57::testing::RunResult;

std::string fileBytes(const fs::path &file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> pdfWords(const fs::path &pdf) {
    std::vector<std::string> words;
    for (const r57::testing::PdfWordBox &w : r57::testing::pdfWordBoxes(pdf)) {
        words.push_back(w.text);
    }
    std::sort(words.begin(), words.end());
    return words;
}

class CliText : public ::testing::Test {
protected:
    void SetUp() override {
        if (!r57::testing::havePdftotext()) {
            GTEST_SKIP() << "pdftotext is not installed";
        }
        // r57cli reads the options file and keeps albums under the data folder: never the
        // user's own.
        ::setenv("XDG_DATA_HOME", (folder.path() / "data").c_str(), 1);
        boardsim::ScanSpec spec;
        spec.seed = 9;
        std::ofstream(board, std::ios::binary) << [&] {
            const std::vector<std::uint8_t> png = boardsim::generateScanPng(spec);
            return std::string(png.begin(), png.end());
        }();
        const test::Slide slide = test::drawSlide(
            1024, 768, {{"Seasons", 70, 110, 64}, {"Earth tilts toward the Sun", 70, 360, 44}});
        drawn = slide.drawn;
        ASSERT_TRUE(test::writeSlidePng(slide, shot));
        for (const RecognisedWord &w : drawn.words) {
            expected.push_back(w.text);
        }
        std::sort(expected.begin(), expected.end());
    }

    RunResult cli(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), R57CLI_PATH);
        return r57::testing::runProgram(arguments, std::chrono::minutes(2));
    }

    r57::testing::TempFolder folder;
    fs::path board = folder.path() / "GBImage.png";
    fs::path shot = folder.path() / "slide.png";
    ScreenshotText drawn;
    std::vector<std::string> expected;
};

TEST_F(CliText, ComposeWithAndWithoutRecognition) {
    const auto compose = [&](const fs::path &out, std::vector<std::string> extra) {
        std::vector<std::string> arguments{
            "compose", board.string(), shot.string(), "-o", out.string(), "--mark-colour", "1"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return cli(arguments);
    };
    const fs::path searchable = folder.path() / "searchable.pdf";
    RunResult run = compose(searchable, {});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pdfWords(searchable), expected) << "recognition is on by default";

    const fs::path plain = folder.path() / "plain.pdf";
    run = compose(plain, {"--no-ocr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(pdfWords(plain).empty());

    const fs::path twoLanguages = folder.path() / "two.pdf";
    run = compose(twoLanguages, {"--ocr", "eng+deu"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pdfWords(twoLanguages), expected);

    // A language whose data is not installed: said with its package, and the PDF has no text.
    const fs::path missing = folder.path() / "missing.pdf";
    run = compose(missing, {"--ocr", "eng+zzz"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("tesseract-ocr-zzz"), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(missing));
    EXPECT_TRUE(pdfWords(missing).empty());

    EXPECT_NE(compose(plain, {"--ocr", "eng", "--no-ocr"}).exitCode, 0) << "both at once";

    // Images are the same whatever the recognition.
    for (const char *type : {"png", "jpg"}) {
        const fs::path a = folder.path() / (std::string("a.") + type);
        const fs::path b = folder.path() / (std::string("b.") + type);
        ASSERT_EQ(compose(a, {"--ocr", "eng"}).exitCode, 0);
        ASSERT_EQ(compose(b, {"--no-ocr"}).exitCode, 0);
        EXPECT_EQ(fileBytes(a), fileBytes(b)) << type;
    }
}

TEST_F(CliText, OcrPrintsTheWordsAndTheirBoxes) {
    const RunResult run = cli({"ocr", shot.string(), "--ocr", "eng"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const nlohmann::json document = nlohmann::json::parse(run.out);
    EXPECT_EQ(document["width"], 1024);
    EXPECT_EQ(document["height"], 768);
    EXPECT_EQ(document["languages"], "eng");
    std::vector<std::string> words;
    for (const auto &word : document["words"]) {
        words.push_back(word["text"]);
        EXPECT_EQ(word["box"].size(), 4U);
        EXPECT_GE(word["confidence"].get<double>(), 50.0);
    }
    std::sort(words.begin(), words.end());
    EXPECT_EQ(words, expected);

    const RunResult missing = cli({"ocr", shot.string(), "--ocr", "zzz"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("tesseract-ocr-zzz"), std::string::npos) << missing.err;
    EXPECT_EQ(cli({"ocr", (folder.path() / "none.png").string()}).exitCode, 4);
}

TEST_F(CliText, AlbumPagesKeepTheirWordsForTheExport) {
    ASSERT_EQ(cli({"album", "new", "Science"}).exitCode, 0);
    RunResult run = cli({"album", "add", "Science", board.string(), shot.string(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const fs::path page = nlohmann::json::parse(run.out)["folder"].get<std::string>();
    ASSERT_TRUE(fs::exists(page / "words.json")) << "the page keeps its words";

    const fs::path exported = folder.path() / "album.pdf";
    run = cli({"album", "export", "Science", "-o", exported.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pdfWords(exported), expected);

    run = cli({"album", "export", "Science", "-o", exported.string(), "--no-ocr"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(pdfWords(exported).empty());

    // Kept words are used as they are; a page without them is recognised at the export.
    std::ofstream(page / "words.json")
        << R"({"width":1024,"height":768,"words":[{"text":"Kept","box":[10,10,100,30]}]})";
    run = cli({"album", "export", "Science", "-o", exported.string()});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pdfWords(exported), std::vector<std::string>{"Kept"});
    fs::remove(page / "words.json");
    run = cli({"album", "export", "Science", "-o", exported.string(), "--ocr", "eng"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(pdfWords(exported), expected);
    EXPECT_TRUE(fs::exists(page / "words.json"));
}

} // namespace
} // namespace r57::text
