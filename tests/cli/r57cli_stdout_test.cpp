// Where r57cli puts a capture besides -o FILE. "-o -": compose and capture
// put the image on standard output for a pipe, byte for byte what -o FILE
// writes, refuse a terminal, and leave nothing behind. The automatic save of
// the options file: a name of its own for each of captures made at once.
#include "r57cli_test_support.h"

#include <fstream>
#include <set>
#include <thread>

namespace r57::testing::cli {
namespace {

class R57cliStandardOutput : public ::testing::Test {
protected:
    TempFolder data;
    void SetUp() override { ::setenv("XDG_DATA_HOME", data.path().c_str(), 1); }
};

TEST_F(R57cliStandardOutput, ComposeAndCaptureWriteThePipeWhatTheyWriteToAFile) {
    TempFolder folder;
    const std::string scan = (folder.path() / "scan.png").string();
    ASSERT_EQ(runProgram({BOARDSIM_PATH, "--write-scan", scan, "--scan-size", "640x480"}).exitCode,
              0);
    for (const std::string type : {"png", "jpg", "pdf"}) {
        SCOPED_TRACE(type);
        const fs::path file = folder.path() / ("composed." + type);
        ASSERT_EQ(cli({"compose", scan, screenshotFile(), "-o", file.string()}).exitCode, 0);
        const RunResult piped = cli({"compose", scan, screenshotFile(), "-o", "-", "--type", type});
        ASSERT_EQ(piped.exitCode, 0) << piped.err;
        if (type != "pdf") // a PDF carries its creation time
            EXPECT_EQ(piped.out, readBytes(file));
        else
            EXPECT_EQ(piped.out.rfind("%PDF-", 0), 0U);
    }
    // Refused: no type, JSON on the same stream.
    EXPECT_EQ(cli({"compose", scan, screenshotFile(), "-o", "-"}).exitCode, 2);
    EXPECT_EQ(
        cli({"compose", scan, screenshotFile(), "-o", "-", "--type", "png", "--json"}).exitCode, 2);

    SimulatedBoard board("127.0.0.123", {"--capture-time", "0.2"});
    ASSERT_TRUE(board.ready()) << board.log();
    const RunResult captured =
        cli({"capture", "--board", "127.0.0.123", "--port", "61123", "--screenshot",
             screenshotFile(), "--no-album", "-o", "-", "--type", "png"});
    ASSERT_EQ(captured.exitCode, 0) << captured.err;
    EXPECT_EQ(captured.out.substr(0, 8), "\x89PNG\r\n\x1a\n");
    // The board's 640 x 480 scan, by the PNG's header.
    ASSERT_GE(captured.out.size(), 24U);
    EXPECT_EQ(captured.out.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xE0", 8));
    // Nothing staged is left behind.
    EXPECT_EQ(runProgram({"/bin/sh", "-c", "ls -d /tmp/r57cli-out-* 2>/dev/null"}).out, "");
}

TEST_F(R57cliStandardOutput, ATerminalIsRefused) {
    if (runProgram({"/bin/sh", "-c", "command -v script"}).exitCode != 0)
        GTEST_SKIP() << "script(1) is not installed";
    TempFolder folder;
    const std::string scan = (folder.path() / "scan.png").string();
    ASSERT_EQ(runProgram({BOARDSIM_PATH, "--write-scan", scan, "--scan-size", "320x240"}).exitCode,
              0);
    const std::string command = std::string(R57CLI_PATH) + " compose '" + scan + "' '" +
                                screenshotFile() + "' -o - --type png";
    const RunResult run = runProgram({"/usr/bin/script", "-qec", command, "/dev/null"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.out.find("standard output, which is a terminal"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("PNG"), std::string::npos);
}

TEST_F(R57cliStandardOutput, CapturesSavedAutomaticallyAtOnceKeepANameEach) {
    TempFolder folder;
    const fs::path settings = folder.path() / "R57Software.ini";
    const fs::path saved = folder.path() / "saved";
    std::ofstream(settings) << "[Settings]\n";
    std::ofstream(folder.path() / "R57Software.options")
        << "[AutoSave]\nSaveEveryCapture=1\nFolder=" << saved.string() << "\nType=png\n";
    // Two boards, so that the captures run at the same time.
    SimulatedBoard first("127.0.0.123", {"--capture-time", "0.2"});
    SimulatedBoard second("127.0.0.124", {"--capture-time", "0.2"});
    ASSERT_TRUE(first.ready() && second.ready()) << first.log() << second.log();
    const auto captures = [&](const std::string &host, std::vector<RunResult> &runs) {
        for (int i = 0; i < 2; ++i)
            runs.push_back(
                cli({"capture", "--board", "127.0.0." + host, "--port", "61" + host, "--screenshot",
                     screenshotFile(), "--no-album", "--settings", settings.string(), "--json"}));
    };
    std::vector<RunResult> runs[2];
    std::thread other(captures, "124", std::ref(runs[1]));
    captures("123", runs[0]);
    other.join();
    std::set<std::string> reported;
    for (const auto &side : runs)
        for (const RunResult &run : side) {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            const auto result = nlohmann::json::parse(run.out, nullptr, false);
            reported.insert(result.value("autoSaved", std::string()));
        }
    std::set<std::string> present;
    for (const fs::directory_entry &entry : fs::directory_iterator(saved)) {
        present.insert(entry.path().string());
        EXPECT_EQ(readBytes(entry.path()).substr(0, 8), "\x89PNG\r\n\x1a\n");
    }
    EXPECT_EQ(present.size(), 4U);
    EXPECT_EQ(reported, present);

    // Left out on request: then the capture needs somewhere else to go.
    const RunResult without =
        cli({"capture", "--board", "127.0.0.123", "--port", "61123", "--screenshot",
             screenshotFile(), "--no-album", "--settings", settings.string(), "--no-auto-save"});
    EXPECT_EQ(without.exitCode, 2) << without.err;
}

} // namespace
} // namespace r57::testing::cli
