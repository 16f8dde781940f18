// Albums through r57cli against the simulated board: captures join the
// current album (or the one named, or none), the album reads back through
// tools that are not ours, two processes adding at once lose nothing, and a
// capture killed at any moment leaves an album that still reads and exports.
#include "r57cli_test_support.h"

#include <csignal>
#include <cstdio>
#include <memory>
#include <set>

namespace r57::testing::cli {
namespace {

using nlohmann::json;

// Each test has a data folder of its own (r57cli and its children read it).
class R57cliAlbum : public ::testing::Test {
protected:
    // Each test gets an empty folder of its own, so albums made by one test are never seen by
    // another.
    TempFolder data;
    // Children inherit the environment, so every r57cli started after this keeps its albums under
    // `data`. Passing 1 replaces any XDG_DATA_HOME the test runner had.
    void SetUp() override { ::setenv("XDG_DATA_HOME", data.path().c_str(), 1); }

    // Adds --json and runs r57cli. The exit-code check is non-fatal, so the output is still parsed
    // and a failing run also shows up at the caller's lookups.
    static json runJson(const std::vector<std::string> &args) {
        std::vector<std::string> withJson = args;
        withJson.push_back("--json");
        const RunResult run = cli(withJson);
        EXPECT_EQ(run.exitCode, 0) << describe(run);
        return outputJson(run);
    }

    // The JSON object r57cli printed last (objects may nest).
    static json outputJson(const RunResult &run) {
        // Only a `{` at the very start of a line counts, so an object that opens after a key
        // inside a pretty-printed object is not mistaken for the last top-level one. With no such
        // line, the whole output is parsed.
        const std::size_t start = run.out.rfind("\n{");
        const std::string text = start == std::string::npos ? run.out : run.out.substr(start + 1);
        // With exceptions off, bad text yields a discarded value instead of throwing, and the
        // caller's `.at()` calls then fail the test.
        return json::parse(text, nullptr, false);
    }
};

// Runs a shell command with stderr dropped and returns its stdout only when it exits with status
// 0. It serves both to check for a program (`command -v`) and to run a check whose verdict is the
// exit status.
std::optional<std::string> tool(const std::string &command) {
    std::FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return std::nullopt;
    std::string out;
    char buffer[4096];
    // fread returns 0 at end of output or on error, which ends the loop.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        out.append(buffer, n);
    return ::pclose(pipe) == 0 ? std::optional(out) : std::nullopt;
}

std::vector<std::string> captureArgs(const std::string &address, const std::string &port) {
    return {"capture", "--board", address, "--port", port, "--screenshot", screenshotFile()};
}

TEST_F(R57cliAlbum, CapturesBecomePagesOfOnePdfWithABookmarkEach) {
    SimulatedBoard board("127.0.0.121", {"--capture-time", "0.2"});
    ASSERT_TRUE(board.ready()) << board.log();
    const auto capture = [](std::vector<std::string> extra) {
        std::vector<std::string> args = captureArgs("127.0.0.121", "61121");
        args.insert(args.end(), extra.begin(), extra.end());
        return runJson(args);
    };
    // Two into today's album; a new album takes the next; one named back
    // into today's; one into none.
    const json first = capture({});
    const std::string today = first.at("album");
    // The page keeps its composition for the export.
    bool kept = false;
    // `rfind(prefix, 0) == 0` is a starts-with test: any file in the page's folder named
    // composed-… counts.
    for (const auto &entry : fs::directory_iterator(first.at("albumPage").get<std::string>()))
        kept = kept || entry.path().filename().string().rfind("composed-", 0) == 0;
    EXPECT_TRUE(kept);
    capture({});
    // `album new` makes Revision the current album, so the next plain capture lands in it and
    // reports the name today + "-2".
    EXPECT_EQ(runJson({"album", "new", "Revision"}).at("title"), "Revision");
    EXPECT_EQ(capture({}).at("album"), today + "-2");
    // Naming today's album sends this one page back there even though Revision is current.
    EXPECT_EQ(capture({"--album", today}).at("album"), today);
    TempFolder out;
    const json none = capture({"--no-album", "-o", (out.path() / "loose.png").string()});
    EXPECT_FALSE(none.contains("album"));

    const json list = runJson({"album", "list"}).at("albums");
    // Today's album holds three pages (two at the start plus the one named back) and Revision
    // holds one; the --no-album capture is in neither.
    ASSERT_EQ(list.size(), 2U);
    EXPECT_EQ(list[0].at("pages"), 3);
    EXPECT_EQ(list[1].at("title"), "Revision");
    EXPECT_EQ(list[1].at("pages"), 1);
    const json shown = runJson({"album", "show", today});
    ASSERT_EQ(shown.at("pages").size(), 3U);
    EXPECT_TRUE(shown.at("problems").empty());

    const fs::path pdf = out.path() / "lesson.pdf";
    const json exported = runJson({"album", "export", today, "-o", pdf.string()});
    EXPECT_EQ(exported.at("pages"), 3);
    // The skip comes after the export, so the export and its page count are still checked where
    // qpdf or poppler-utils are missing.
    if (!tool("command -v qpdf") || !tool("command -v pdfimages"))
        GTEST_SKIP() << "qpdf and poppler-utils are needed to read the PDF back";
    EXPECT_TRUE(tool("qpdf --check '" + pdf.string() + "'"));
    const auto info = tool("pdfinfo '" + pdf.string() + "'");
    ASSERT_TRUE(info);
    // pdfinfo pads its labels with spaces, so the search is for the padded text exactly.
    EXPECT_NE(info->find("Pages:           3"), std::string::npos) << *info;
    EXPECT_NE(info->find("Title:           " + today), std::string::npos) << *info;
    const auto images = tool("pdfimages -list '" + pdf.string() + "'");
    ASSERT_TRUE(images);
    std::size_t boards = 0;
    // Counts rows of `pdfimages -list` whose width and height columns read 640 and 480. Each
    // page's board scan should give exactly one, so three pages give three.
    for (std::size_t at = images->find(" 640   480"); at != std::string::npos;
         at = images->find(" 640   480", at + 1))
        ++boards;
    EXPECT_EQ(boards, 3U) << *images;
    const json outlines =
        json::parse(*tool("qpdf --json --json-key=outlines '" + pdf.string() + "'")).at("outlines");
    ASSERT_EQ(outlines.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string captured = shown.at("pages")[i].at("captured");
        EXPECT_EQ(outlines[i].at("title"),
                  std::to_string(i + 1) + " \xE2\x80\x94 " + captured.substr(11, 5));
    }

    // Numbered images, and the system's answers to bad requests.
    const json files =
        runJson({"album", "export", today, "-o", (out.path() / "pages").string(), "--type", "png"})
            .at("files");
    // With --type png the output names a folder, and each page becomes one numbered file in it.
    EXPECT_EQ(files.size(), 3U);
    // An unknown album and an unsupported output extension both end with exit code 2.
    EXPECT_EQ(cli({"album", "show", "Nonesuch"}).exitCode, 2);
    EXPECT_EQ(cli({"album", "export", today, "-o", (out.path() / "x.txt").string()}).exitCode, 2);
    // Naming an album that does not exist makes the capture fail with exit code 2, and the message
    // quotes the name.
    const RunResult unknown = cli({"capture", "--board", "127.0.0.121", "--screenshot",
                                   screenshotFile(), "--album", "Nonesuch"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.err.find("no album named \"Nonesuch\""), std::string::npos) << unknown.err;
}

TEST_F(R57cliAlbum, TwoProcessesAddingAtOnceLoseAndDuplicateNothing) {
    // Makes Shared exist before the two writers start, so both add to the same album.
    runJson({"album", "new", "Shared"});
    TempFolder files;
    const std::string scan = (files.path() / "scan.png").string();
    // boardsim only writes a 640×480 scan file here; no board runs in this test.
    ASSERT_EQ(runProgram({BOARDSIM_PATH, "--write-scan", scan, "--scan-size", "640x480"}).exitCode,
              0);
    // Eight adds in a row from one shell, stopping at the first failure, so one failed add fails
    // the whole loop.
    const std::string adds = "for i in 1 2 3 4 5 6 7 8; do '" + std::string(R57CLI_PATH) +
                             "' album add Shared '" + scan + "' '" + screenshotFile() +
                             "' >/dev/null || exit 1; done";
    // Starts the two loops at once and waits for each, so the exit status is non-zero if either
    // fails. The 240 s limit covers 16 adds in total.
    const RunResult both = runProgram({"/bin/sh", "-c",
                                       "(" + adds + ") & a=$!; (" + adds +
                                           ") & b=$!; "
                                           "wait $a && wait $b"},
                                      std::chrono::seconds(240));
    ASSERT_EQ(both.exitCode, 0) << describe(both);
    const json shown = runJson({"album", "show", "Shared"});
    ASSERT_EQ(shown.at("pages").size(), 16U);
    std::set<std::string> folders;
    for (const json &page : shown.at("pages"))
        folders.insert(page.at("folder").get<std::string>());
    // Sixteen distinct folders show that no two adds took the same page slot.
    EXPECT_EQ(folders.size(), 16U);
    EXPECT_TRUE(shown.at("problems").empty());
}

TEST_F(R57cliAlbum, ACaptureKilledAtAnyMomentLeavesAReadableAlbum) {
    // Held by pointer so each round can swap in a new board at the same address.
    auto board = std::make_unique<SimulatedBoard>(
        "127.0.0.122", std::vector<std::string>{"--capture-time", "0.1"});
    ASSERT_TRUE(board->ready()) << board->log();
    const std::string name = runJson({"album", "new", "Killed"}).at("name");
    // The pages folder inside the test's data folder; its entry count is how a new page is
    // noticed.
    const fs::path pages =
        data.path() / "DARO Glyphboard" / "R57_Software" / "albums" / name / "pages";
    TempFolder logs;
    // Killed as soon as its page's folder appears (mid-write), and at a few
    // moments before.
    for (int round = 0; round < 6; ++round) {
        // Entry count before this round's capture; 0 while the folder does not exist yet.
        const std::size_t before =
            fs::exists(pages)
                ? static_cast<std::size_t>(std::distance(fs::directory_iterator(pages), {}))
                : 0;
        BackgroundProgram capture;
        std::vector<std::string> argv = captureArgs("127.0.0.122", "61122");
        argv.insert(argv.begin(), R57CLI_PATH);
        ASSERT_TRUE(capture.start(argv, logs.path() / "capture.err"));
        // Rounds 0–2 poll every 100 µs, up to 20000 times, and kill as soon as a new page entry
        // appears. Rounds 3–5 kill after fixed delays of 450, 600 and 750 ms.
        if (round < 3) {
            for (int i = 0; i < 20000; ++i) {
                if (fs::exists(pages) && static_cast<std::size_t>(std::distance(
                                             fs::directory_iterator(pages), {})) > before)
                    break;
                ::usleep(100);
            }
        } else {
            ::usleep(static_cast<useconds_t>(round * 150000));
        }
        // SIGKILL gives r57cli no chance to clean up, which is the case the album must survive.
        capture.stop(SIGKILL);
        // The board keeps trying to hand its image to the killed process for
        // a while; a board of its own for each round.
        board.reset();
        board = std::make_unique<SimulatedBoard>("127.0.0.122",
                                                 std::vector<std::string>{"--capture-time", "0.1"});
        ASSERT_TRUE(board->ready()) << board->log();
    }
    const json shown = runJson({"album", "show", "Killed"});
    EXPECT_TRUE(shown.at("problems").empty()) << shown.dump();
    // A capture after the kills still joins the album.
    const RunResult last = cli(captureArgs("127.0.0.122", "61122"));
    ASSERT_EQ(last.exitCode, 0) << describe(last) << board->log();
    const json after = runJson({"album", "show", "Killed"});
    // The page added after the kills must be exactly one more than before.
    EXPECT_EQ(after.at("pages").size(), shown.at("pages").size() + 1);
    TempFolder out;
    const json exported =
        runJson({"album", "export", "Killed", "-o", (out.path() / "killed.pdf").string()});
    // Every page, including those written around a kill, must export, and none may be skipped.
    EXPECT_EQ(exported.at("pages"), after.at("pages").size());
    EXPECT_TRUE(exported.at("skipped").empty());
}

} // namespace
} // namespace r57::testing::cli
