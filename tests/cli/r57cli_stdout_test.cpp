// "-o -": compose and capture put the image on standard output for a pipe,
// byte for byte what -o FILE writes, refuse a terminal, and leave nothing
// behind.
#include "r57cli_test_support.h"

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

} // namespace
} // namespace r57::testing::cli
