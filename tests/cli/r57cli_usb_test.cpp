// r57cli against boardsim's USB board, end to end: the board's drive is a
// folder that r57cli finds among the removable drives.
#include "r57cli_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using namespace r57::testing::cli;

TEST(R57cliUsb, CaptureAndFeedThroughTheBoardsDrive) {
    TempFolder folder;
    const std::string expected = expectedImage(folder);
    UsbBoard board({"--model", "R-58S"});
    ASSERT_TRUE(board.ready()) << board.log();
    const fs::path out = folder.path() / "composed.pdf";
    const fs::path raw = folder.path() / "raw.png";
    // Automatic mode finds the drive before it would try the LAN.
    const RunResult run = cli({"capture", "-o", out.string(), "--raw", raw.string(), "--screenshot",
                               screenshotFile(), "--json"});
    ASSERT_EQ(run.exitCode, 0) << describe(run) << board.log();
    EXPECT_EQ(lastJson(run)["connection"], "usb");
    EXPECT_EQ(lastJson(run)["model"], "R-57") << "the drive's label";
    EXPECT_EQ(readBytes(raw), expected);
    EXPECT_EQ(readBytes(out).substr(0, 5), "%PDF-");

    const RunResult feed = cli({"feed", "--connect", "usb"});
    EXPECT_EQ(feed.exitCode, 0) << describe(feed) << board.log();
}

TEST(R57cliUsb, BoardErrorsAndAMissingDriveFailWithTheSystemsMessages) {
    {
        UsbBoard board({"--usb-fault", "status3:3"});
        ASSERT_TRUE(board.ready()) << board.log();
        TempFolder folder;
        const RunResult run =
            cli({"capture", "--connect", "usb", "-o", (folder.path() / "x.png").string(),
                 "--screenshot", screenshotFile()});
        EXPECT_EQ(run.exitCode, 1) << describe(run);
        EXPECT_TRUE(hasLine(run.err, "(FL ERROR)The USB memory device is full.")) << run.err;
        EXPECT_TRUE(folder.names().empty());
    }
    ::setenv("R57_SIMULATED_DRIVES", "R-57=/nonexistent-drive", 1);
    const RunResult capture =
        cli({"capture", "--connect", "usb", "-o", "x.png", "--screenshot", screenshotFile()});
    EXPECT_EQ(capture.exitCode, 3) << describe(capture);
    EXPECT_TRUE(hasLine(capture.err, "Please check USB connection.")) << capture.err;
    const RunResult feed = cli({"feed", "--connect", "usb"});
    EXPECT_EQ(feed.exitCode, 3) << describe(feed);
    EXPECT_TRUE(hasLine(feed.err, "Please check USB connection.")) << feed.err;
    ::unsetenv("R57_SIMULATED_DRIVES");
}

// Rounds of a feed straight followed by a capture, each round a board with
// another scan on the same drive, which still holds the earlier scan: the
// feed's late result must not pass for the capture's, nor the earlier image
// for this capture's.
TEST(R57cliUsb, ACaptureAfterAFeedNeverTakesAnEarlierImage) {
    TempFolder folder;
    const fs::path drive = folder.path() / "drive";
    const auto scan = [&](int seed) {
        const fs::path file = folder.path() / ("scan" + std::to_string(seed) + ".png");
        EXPECT_EQ(runProgram({BOARDSIM_PATH, "--write-scan", file.string(), "--scan-size",
                              "320x240", "--seed", std::to_string(seed)})
                      .exitCode,
                  0);
        return file;
    };
    fs::create_directories(drive);
    fs::copy_file(scan(99), drive / "GBImage.png");
    int composed = 0;
    const std::vector<std::string> feedTimes{"0.2", "0.7", "1.0", "1.3", "2.0"};
    for (std::size_t round = 0; round < feedTimes.size(); ++round) {
        const int seed = 100 + static_cast<int>(round);
        const std::string expected = readBytes(scan(seed));
        UsbBoard board({"--feed-time", feedTimes[round]},
                       {"--scan-size", "320x240", "--seed", std::to_string(seed)}, drive);
        ASSERT_TRUE(board.ready()) << board.log();
        const RunResult feed = cli({"feed", "--connect", "usb"});
        EXPECT_EQ(feed.exitCode, 0) << describe(feed);
        const fs::path out = folder.path() / "out.png";
        const fs::path raw = folder.path() / "raw.png";
        fs::remove(out);
        fs::remove(raw);
        const RunResult run = cli({"capture", "--connect", "usb", "-o", out.string(), "--raw",
                                   raw.string(), "--screenshot", screenshotFile()});
        if (run.exitCode == 0) {
            ++composed;
            EXPECT_EQ(readBytes(raw), expected)
                << "round " << round << ": an earlier image passed for this capture's";
        } else {
            // The board was still feeding: busy, or no image of its own.
            EXPECT_EQ(run.exitCode, 1) << "round " << round << "\n" << describe(run);
            EXPECT_FALSE(fs::exists(out)) << "round " << round;
        }
    }
    EXPECT_GT(composed, 0) << "no round got as far as an image";
}

} // namespace
