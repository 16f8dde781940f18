// r57cli against boardsim, end to end over loopback: real processes,
// sockets, threads and files.
#include "r57cli_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace r57::testing::cli;

TEST(R57cliBoard, QueriesReadTheBoardsAnswers) {
    // The four --info values come back in the info command's JSON as value1 to value4.
    SimulatedBoard board("127.0.0.111", {"--model", "R-58W", "--info", "10,20,30,40"});
    ASSERT_TRUE(board.ready()) << board.log();

    // An idle board answers with state 0 and progress 0.
    const RunResult status = cli({"status", "--board", "127.0.0.111", "--json"});
    ASSERT_EQ(status.exitCode, 0) << describe(status);
    EXPECT_EQ(lastJson(status)["state"], 0);
    EXPECT_EQ(lastJson(status)["progress"], 0);

    const RunResult info = cli({"info", "--board", "127.0.0.111", "--json"});
    ASSERT_EQ(info.exitCode, 0) << describe(info);
    EXPECT_EQ(lastJson(info)["value1"], 10);
    EXPECT_EQ(lastJson(info)["value4"], 40);

    const RunResult model = cli({"model", "--board", "127.0.0.111"});
    ASSERT_EQ(model.exitCode, 0) << describe(model);
    // Without --json, model prints only the model name and a newline.
    EXPECT_EQ(model.out, "R-58W\n");
    // For R-58W, the expected variant is the W.
    EXPECT_EQ(lastJson(cli({"model", "--board", "127.0.0.111", "--json"}))["variant"], "W");

    // The library's trace stays off unless asked for.
    EXPECT_EQ(status.out.find("send _res"), std::string::npos);
    const RunResult traced = cli({"status", "--board", "127.0.0.111", "--trace"});
    EXPECT_NE(traced.out.find("send _res:15"), std::string::npos) << describe(traced);

    EXPECT_EQ(cli({"show-password", "--board", "127.0.0.111"}).exitCode, 0);
    EXPECT_EQ(cli({"cancel", "--board", "127.0.0.111"}).exitCode, 0);
}

TEST(R57cliBoard, FeedWaitsUntilTheBoardIsIdle) {
    // Feeding the sheet takes the board 1.5 s. feed must return only after that, as the status
    // check afterwards shows (state 0).
    SimulatedBoard board("127.0.0.112", {"--feed-time", "1.5"});
    ASSERT_TRUE(board.ready()) << board.log();
    const RunResult feed = cli({"feed", "--board", "127.0.0.112"});
    EXPECT_EQ(feed.exitCode, 0) << describe(feed);
    // The progress text goes to stderr.
    EXPECT_NE(feed.err.find("Sheet-scroll is in progress..."), std::string::npos);
    const RunResult status = cli({"status", "--board", "127.0.0.112", "--json"});
    EXPECT_EQ(lastJson(status)["state"], 0) << describe(status);
}

TEST(R57cliBoard, CaptureComposesAndKeepsExactlyTheScanTheBoardSent) {
    TempFolder folder;
    // expectedImage writes a reference file into the folder and returns the image bytes; that file
    // accounts for expected.png.ref in the final listing.
    const std::string expected = expectedImage(folder);
    ASSERT_FALSE(expected.empty());
    SimulatedBoard board("127.0.0.113", {"--model", "R-57S"});
    ASSERT_TRUE(board.ready()) << board.log();

    const fs::path out = folder.path() / "composed.jpg";
    const fs::path raw = folder.path() / "board.png";
    const RunResult run =
        cli({"capture", "--connect", "network", "--board", "127.0.0.113", "-o", out.string(),
             "--raw", raw.string(), "--screenshot", screenshotFile(), "--port", "61113", "--json"});
    ASSERT_EQ(run.exitCode, 0) << describe(run) << board.log();
    // The raw file must equal the scan byte for byte.
    EXPECT_EQ(readBytes(raw), expected);
    const std::string composed = readBytes(out);
    ASSERT_GT(composed.size(), 2u);
    // The output name ends in .jpg, so the first two bytes must be the JPEG start marker.
    EXPECT_EQ(composed.substr(0, 2), "\xFF\xD8") << "a JPEG by the name";
    // For a board set up as R-57S, the expected model is R-57.
    EXPECT_EQ(lastJson(run)["model"], "R-57");
    EXPECT_EQ(lastJson(run)["connection"], "network");
    EXPECT_NE(run.err.find("Image transfer is in progress... 100% Completed."), std::string::npos)
        << run.err;
    // Exactly these three names: no temporary or partial file remains.
    EXPECT_EQ(folder.names(),
              (std::vector<std::string>{"board.png", "composed.jpg", "expected.png.ref"}));
}

TEST(R57cliBoard, PasswordLockedBoardTakesOnlyItsPassword) {
    TempFolder folder;
    SimulatedBoard board("127.0.0.114", {"--password", "42"});
    ASSERT_TRUE(board.ready()) << board.log();
    const fs::path out = folder.path() / "locked.png";

    const RunResult status = cli({"status", "--board", "127.0.0.114", "--json"});
    // A password-locked board reports state 2 with detail 1.
    EXPECT_EQ(lastJson(status)["state"], 2);
    EXPECT_EQ(lastJson(status)["detail"], 1);

    // No password and no terminal to ask on; then a wrong one.
    for (const std::vector<std::string> &extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--password", "7"}}) {
        // The first pass has no password and no terminal to ask on; the second gives 7. Both must
        // end with exit 1 and no output file.
        std::vector<std::string> args{"capture",    "--board",      "127.0.0.114",   "-o",
                                      out.string(), "--screenshot", screenshotFile()};
        args.insert(args.end(), extra.begin(), extra.end());
        const RunResult refused = cli(args);
        EXPECT_EQ(refused.exitCode, 1) << describe(refused);
        EXPECT_TRUE(hasLine(refused.err, "The password you entered is incorrect")) << refused.err;
        EXPECT_FALSE(fs::exists(out));
    }

    // 298 travels as its low byte, 42.
    const RunResult accepted = cli({"capture", "--board", "127.0.0.114", "-o", out.string(),
                                    "--password", "298", "--screenshot", screenshotFile()});
    EXPECT_EQ(accepted.exitCode, 0) << describe(accepted) << board.log();
    EXPECT_TRUE(fs::exists(out));
}

// On a terminal the password is asked for until the board takes it; the
// progress is then drawn as a bar. script(1) provides the terminal.
TEST(R57cliBoard, LockedBoardAsksForThePasswordOnATerminal) {
    if (!fs::exists("/usr/bin/script")) {
        GTEST_SKIP() << "script(1) is not installed";
    }
    TempFolder folder;
    SimulatedBoard board("127.0.0.120", {"--password", "42"});
    ASSERT_TRUE(board.ready()) << board.log();
    const fs::path out = folder.path() / "asked.png";
    // Single quotes keep paths with spaces intact inside the shell command.
    const std::string command = std::string("'") + R57CLI_PATH +
                                "' capture --board 127.0.0.120 --port 61120 -o '" + out.string() +
                                "' --screenshot '" + screenshotFile() + "'";
    // script runs r57cli on a pseudo-terminal with /dev/null as its log. The piped input answers
    // the first prompt with 7 (refused) and the second with 42. What the terminal shows comes back
    // on stdout, so prompts and the bar are in run.out.
    const RunResult run = runProgram(
        {"/bin/bash", "-c", "printf '7\\n42\\n' | script -qec \"" + command + "\" /dev/null"});
    EXPECT_EQ(run.exitCode, 0) << describe(run) << board.log();
    EXPECT_NE(run.out.find("Password Entry: The password you entered is incorrect"),
              std::string::npos)
        << describe(run);
    // "] " is the closing of a drawn progress bar.
    EXPECT_NE(run.out.find("] "), std::string::npos) << describe(run);
    EXPECT_NE(run.out.find("% Acquiring image is in progress"), std::string::npos) << describe(run);
    EXPECT_TRUE(fs::exists(out));
}

// One way a board can fail. `message` must be a whole line of stderr; `detail` only has to occur
// somewhere in it.
struct FailingBoard {
    const char *name;
    std::vector<std::string> options;
    int exitCode;
    const char *message; // the system's text, first line of stderr
    const char *detail;  // part of the second line
};

// gtest prints the parameter by its name instead of dumping the struct's bytes.
void PrintTo(const FailingBoard &board, std::ostream *os) {
    *os << board.name;
}

class R57cliFailingBoard : public ::testing::TestWithParam<FailingBoard> {};

// Whatever goes wrong, the capture ends with the system's message, a
// non-zero status, the old output file untouched and no temporary file.
TEST_P(R57cliFailingBoard, CaptureEndsCleanlyAndKeepsTheOldFile) {
    const FailingBoard &c = GetParam();
    TempFolder folder;
    SimulatedBoard board("127.0.0.115", c.options);
    ASSERT_TRUE(board.ready()) << board.log();
    const fs::path out = folder.path() / "capture.png";
    // The earlier capture's content must still be in place after the failed run.
    std::ofstream(out) << "earlier capture";

    const RunResult run = cli({"capture", "--board", "127.0.0.115", "-o", out.string(),
                               "--screenshot", screenshotFile(), "--port", "61115"});
    EXPECT_EQ(run.exitCode, c.exitCode) << describe(run) << board.log();
    EXPECT_TRUE(hasLine(run.err, c.message)) << describe(run);
    EXPECT_NE(run.err.find(c.detail), std::string::npos) << describe(run);
    // A progress that never left 0 % says nothing just before the message.
    const std::size_t message = run.err.find(std::string(c.message) + "\n");
    // The `message == 0` case keeps the start of the backward search from going below zero.
    const std::size_t lineBefore = run.err.rfind('\n', message == 0 ? 0 : message - 1);
    // No check when the message is missing or opens stderr, since then there is no line before it.
    if (message != std::string::npos && message > 0) {
        const std::size_t start = lineBefore == std::string::npos ? 0 : lineBefore + 1;
        EXPECT_NE(run.err.compare(start, 5, "  0% "), 0) << describe(run);
    }
    EXPECT_EQ(readBytes(out), "earlier capture");
    // Only the original file: nothing temporary is left behind.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"capture.png"});
}

// Each case's name becomes the test's suffix. Three outcomes stand out: an aborted stream ends
// with exit 4, a board that goes silent after three answers gives a Connection Error with exit 3,
// and all other cases exit 1.
INSTANTIATE_TEST_SUITE_P(
    Boards, R57cliFailingBoard,
    ::testing::Values(FailingBoard{"refuses", {"--capture-ack", "21"}, 1, "ERROR", ""},
                      FailingBoard{"never_connects_back", {"--no-connect-back"}, 1, "ERROR", ""},
                      // The board closes its stream early as if it were done: the library
                      // cannot tell, the image does not load.
                      FailingBoard{"aborts_the_stream", {"--abort-stream"}, 4, "ERROR     -3", ""},
                      FailingBoard{"fails", {"--fail-capture"}, 1, "ERROR", ""},
                      FailingBoard{"busy", {"--busy"}, 1, "Glyphboard is busy.", ""},
                      FailingBoard{
                          "stops_answering", {"--silent-after", "3"}, 3, "Connection Error", ""}),
    [](const auto &test) { return std::string(test.param.name); });

// The first capture uses port 61116 with a board that never connects back, then exits 1; its board
// is gone when the block ends. A second capture to another board on the same --port must then
// succeed.
TEST(R57cliBoard, CaptureAfterAnAbandonedOneWorksOnTheSamePort) {
    TempFolder folder;
    const fs::path out = folder.path() / "second.png";
    {
        SimulatedBoard silent("127.0.0.116", {"--no-connect-back"});
        ASSERT_TRUE(silent.ready()) << silent.log();
        const RunResult first = cli({"capture", "--board", "127.0.0.116", "-o", out.string(),
                                     "--screenshot", screenshotFile(), "--port", "61116"});
        ASSERT_EQ(first.exitCode, 1) << describe(first);
    }
    SimulatedBoard board("127.0.0.117", {});
    ASSERT_TRUE(board.ready()) << board.log();
    const RunResult second = cli({"capture", "--board", "127.0.0.117", "-o", out.string(),
                                  "--screenshot", screenshotFile(), "--port", "61116"});
    EXPECT_EQ(second.exitCode, 0) << describe(second) << board.log();
    EXPECT_TRUE(fs::exists(out));
}

TEST(R57cliBoard, BadInputAndMissingBoardsGiveTheSystemsMessages) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char *message;
    };
    // Malformed addresses and a port above 65535 end with exit 2. With no board running yet at
    // .118, the capture gets a Connection Error (3), but the .gif case still ends with 2, so the
    // name check comes before any connection.
    const std::vector<Case> cases{
        {{"status", "--board", "127.0.0"}, 2, "Incorrect IP Address"},
        {{"status", "--board", "w.x.y.z"}, 2, "Incorrect IP Address"},
        {{"status", "--board", "127.0.0.118", "--port", "65536"}, 2, "Port Error"},
        {{"capture", "--board", "127.0.0.118", "-o", "x.png", "--screenshot", screenshotFile()},
         3,
         "Connection Error"},
        {{"capture", "--board", "127.0.0.118", "-o", "x.gif", "--screenshot", screenshotFile()},
         2,
         "r57cli: the output name must end in .jpg, .jpeg, .png or .pdf: x.gif"},
        {{"capture", "--connect", "network", "--board", "1.2.3", "-o", "x.png", "--screenshot",
          screenshotFile()},
         2,
         "Incorrect IP Address"},
        {{"model", "--board", "127.0.0.118"}, 3, "Connection Error"},
    };
    for (const Case &c : cases) {
        const RunResult run = cli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << describe(run);
        EXPECT_TRUE(hasLine(run.err, c.message)) << describe(run);
    }
    // A present board but an output folder that does not exist.
    SimulatedBoard board("127.0.0.118", {});
    ASSERT_TRUE(board.ready()) << board.log();
    const RunResult run = cli({"capture", "--board", "127.0.0.118", "-o",
                               "/nonexistent-folder/x.png", "--screenshot", screenshotFile()});
    // Saving into a folder that does not exist ends with exit 4.
    EXPECT_EQ(run.exitCode, 4) << describe(run);
    EXPECT_TRUE(hasLine(run.err, "Image file save failed")) << describe(run);
}

TEST(R57cliBoard, InterruptedCaptureCancelsTheBoardAndWritesNothing) {
    TempFolder folder;
    // A 30 s scan leaves plenty of time to interrupt mid-scan.
    SimulatedBoard board("127.0.0.119", {"--capture-time", "30"});
    ASSERT_TRUE(board.ready()) << board.log();
    const fs::path out = folder.path() / "never.png";
    BackgroundProgram capture;
    capture.start({R57CLI_PATH, "capture", "--board", "127.0.0.119", "-o", out.string(), "--port",
                   "61119", "--screenshot", screenshotFile()},
                  folder.path() / "capture.err");
    // Wait until the board is scanning, then interrupt as Ctrl-C would.
    bool scanning = false;
    // Polls status up to 200 times until the board reports state 1, scanning.
    for (int i = 0; i < 200 && !scanning; ++i) {
        scanning = lastJson(cli({"status", "--board", "127.0.0.119", "--json"}))["state"] == 1;
    }
    ASSERT_TRUE(scanning) << board.log();
    // SIGINT, as Ctrl-C sends it, must end r57cli with exit 5 within 30 s.
    EXPECT_EQ(capture.stop(SIGINT, std::chrono::seconds(30)), 5)
        << readBytes(folder.path() / "capture.err");
    // The board is idle again only if the capture cancelled it.
    EXPECT_EQ(lastJson(cli({"status", "--board", "127.0.0.119", "--json"}))["state"], 0);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"capture.err"});
}

// A board whose page values ask for the header and footer strips: the
// capture lays them over its composition, over the LAN and USB alike, as
// compose does with the same strips; without them the result differs.
TEST(R57cliBoard, CaptureWithStripModeComposesTheBoardsStrips) {
    // 1800 rows: a footer of 32, the body of 1728, a header of 40.
    const std::vector<std::string> image{"--scan-size", "1000x1800", "--seed", "9"};
    struct Connection {
        const char *name;
        // Both orders carry 40 and 32, the header and footer rows; compose takes them below as
        // --strips 40,32.
        const char *info; // the LAN gives its values in another order than USB
    };
    for (const Connection c :
         {Connection{"network", "10,40,0,32"}, Connection{"usb", "40,0,32,0"}}) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path out = folder.path() / "capture.png";
        const fs::path raw = folder.path() / "raw.png";
        const std::vector<std::string> strips{"--info", c.info};
        std::optional<UsbBoard> usb;
        BackgroundProgram lan;
        std::vector<std::string> args{"capture",        "-o",         out.string(),
                                      "--raw",          raw.string(), "--screenshot",
                                      screenshotFile(), "--connect",  c.name};
        if (std::string(c.name) == "usb") {
            std::vector<std::string> options = strips;
            options.insert(options.end(), image.begin(), image.end());
            usb.emplace(options, std::vector<std::string>{});
            ASSERT_TRUE(usb->ready()) << usb->log();
        } else {
            // Started directly rather than through SimulatedBoard, with broadcasts off and the
            // strip values added. The capture waits until TCP port 60000 answers, for up to 30 s.
            std::vector<std::string> argv{BOARDSIM_PATH,    "--address",      "127.0.0.118",
                                          "--no-broadcast", "--capture-time", "1"};
            argv.insert(argv.end(), image.begin(), image.end());
            argv.insert(argv.end(), strips.begin(), strips.end());
            ASSERT_TRUE(lan.start(argv, folder.path() / "boardsim.log"));
            ASSERT_TRUE(r57::testing::waitForTcp("127.0.0.118", 60000, std::chrono::seconds(30)));
            args.insert(args.end(), {"--board", "127.0.0.118", "--port", "61118"});
        }
        const RunResult run = cli(args);
        ASSERT_EQ(run.exitCode, 0) << describe(run);

        const fs::path composed = folder.path() / "composed.png";
        const fs::path plain = folder.path() / "plain.png";
        ASSERT_EQ(cli({"compose", raw.string(), screenshotFile(), "-o", composed.string(),
                       "--strips", "40,32"})
                      .exitCode,
                  0);
        ASSERT_EQ(cli({"compose", raw.string(), screenshotFile(), "-o", plain.string()}).exitCode,
                  0);
        // Same bytes as compose with the strips, and different from compose without them, so the
        // strips did change the result.
        EXPECT_EQ(readBytes(out), readBytes(composed)) << "the strips as the board's values ask";
        EXPECT_NE(readBytes(out), readBytes(plain));
    }
}

// Ctrl-C or SIGTERM where the progress no longer runs (the LAN's wait for
// the image) and during a USB scan: exit 5, the board told, nothing written.
TEST(R57cliBoard, AnInterruptEndsEveryWaitAsCancelled) {
    // Polls the stderr file every 50 ms, up to 600 times (30 s), until the given text appears. It
    // then sends the signal and returns r57cli's exit code.
    const auto interruptWhen = [](BackgroundProgram &program, const fs::path &err,
                                  const std::string &shown, int sig) {
        for (int i = 0; i < 600 && readBytes(err).find(shown) == std::string::npos; ++i) {
            ::usleep(50000);
        }
        EXPECT_NE(readBytes(err).find(shown), std::string::npos) << readBytes(err);
        return program.stop(sig, std::chrono::seconds(30));
    };
    {
        TempFolder folder;
        // The board never connects back, so after the progress reaches 100 % r57cli sits waiting
        // for the image; SIGTERM arrives during that wait.
        SimulatedBoard board("127.0.0.120", {"--no-connect-back"});
        ASSERT_TRUE(board.ready()) << board.log();
        const fs::path out = folder.path() / "never.png";
        const fs::path err = folder.path() / "capture.err";
        BackgroundProgram capture;
        capture.start({R57CLI_PATH, "capture", "--board", "127.0.0.120", "-o", out.string(),
                       "--port", "61120", "--screenshot", screenshotFile()},
                      err);
        EXPECT_EQ(interruptWhen(capture, err, "Image transfer is in progress... 100%", SIGTERM), 5)
            << readBytes(err);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"capture.err"});
    }
    {
        TempFolder folder;
        // --verbose makes the simulated USB board log "USB cancel" when it is told to stop.
        UsbBoard board({"--capture-time", "30", "--verbose"});
        ASSERT_TRUE(board.ready()) << board.log();
        const fs::path err = folder.path() / "capture.err";
        BackgroundProgram capture;
        capture.start({R57CLI_PATH, "capture", "--connect", "usb", "-o",
                       (folder.path() / "never.png").string(), "--screenshot", screenshotFile()},
                      err);
        EXPECT_EQ(interruptWhen(capture, err, "% Acquiring image", SIGINT), 5) << readBytes(err);
        // A cancelled scan must not be reported as a failure.
        EXPECT_EQ(readBytes(err).find("reported a failure"), std::string::npos) << readBytes(err);
        EXPECT_EQ(folder.names(), std::vector<std::string>{"capture.err"});
        // The board may log the cancel a little later; waits up to 50 × 100 ms.
        for (int i = 0; i < 50 && board.log().find("USB cancel") == std::string::npos; ++i) {
            ::usleep(100000);
        }
        EXPECT_NE(board.log().find("USB cancel"), std::string::npos) << board.log();
    }
}

// A FIFO named as an image would block the open for ever.
TEST(R57cliBoard, AFifoGivenAsAnImageIsRefusedAtOnce) {
    TempFolder folder;
    const fs::path fifo = folder.path() / "pipe.png";
    // A FIFO with no writer: opening it for reading would wait for ever, hence the 20 s limit on
    // each run.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto out = (folder.path() / "out.png").string();
    for (const auto &args : std::vector<std::vector<std::string>>{
             {"compose", fifo.string(), screenshotFile(), "-o", out},
             {"compose", screenshotFile(), fifo.string(), "-o", out},
             {"capture", "--board", "127.0.0.1", "--screenshot", fifo.string(), "-o", out}}) {
        const RunResult run = runProgram(
            [&] {
                auto argv = args;
                argv.insert(argv.begin(), R57CLI_PATH);
                return argv;
            }(),
            std::chrono::seconds(20));
        // Each of the three commands must return on its own with exit 4 and the "not a regular
        // file" message, not hit the time limit.
        EXPECT_FALSE(run.timedOut) << args[0];
        EXPECT_EQ(run.exitCode, 4) << args[0] << "\n" << describe(run);
        EXPECT_NE(run.err.find("not a regular file"), std::string::npos) << describe(run);
    }
    // No output was written.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"pipe.png"});
}

TEST(R57cliBoard, CaptureWithoutScreenshotOrDisplaySaysSo) {
    // The value is copied before unsetting, since the pointer from getenv is not kept valid after
    // that.
    const char *display = std::getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const RunResult run = cli({"capture", "--board", "127.0.0.1", "-o", "x.png"});
    if (!saved.empty()) {
        ::setenv("DISPLAY", saved.c_str(), 1);
    }
    // With neither a screenshot nor a display, capture exits 2 and the message names --screenshot.
    EXPECT_EQ(run.exitCode, 2) << describe(run);
    EXPECT_NE(run.err.find("--screenshot"), std::string::npos) << run.err;
}

// The board list is a broadcast, which must not leave the machine: the
// test runs boardsim and r57cli in a network namespace of their own with
// only the loopback interface, routing broadcasts to it.
TEST(R57cliBoard, BoardsListsABoardThatAnswersTheBroadcast) {
    // unshare -n needs root; other users skip.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root for a network namespace (unshare -n)";
    }
    // If lo or the broadcast route cannot be set up, the script exits 0 before printing
    // netns-ready, which the test reads as a reason to skip. It polls boardsim's TCP port 60000
    // through bash's /dev/tcp up to 300 times, 0.1 s apart. It keeps r57cli's status across the
    // kill of boardsim.
    const std::string script =
        std::string("ip link set lo up && ip route add 255.255.255.255/32 dev lo src 127.0.0.1 "
                    "|| exit 0\n"
                    "echo netns-ready\n") +
        "'" + BOARDSIM_PATH + "' --address 127.0.0.110 --scan-size 64x64 & sim=$!\n" +
        "for i in $(seq 300); do (exec 3<>/dev/tcp/127.0.0.110/60000) 2>/dev/null && break; "
        "sleep 0.1; done\n" +
        "'" + R57CLI_PATH + "' boards --json; status=$?\n" + "kill $sim; wait $sim\n" +
        "exit $status\n";
    const RunResult run = runProgram({"/usr/bin/unshare", "-n", "/bin/bash", "-c", script});
    if (run.out.find("netns-ready") == std::string::npos) {
        GTEST_SKIP() << "no network namespace here: " << run.err;
    }
    ASSERT_EQ(run.exitCode, 0) << describe(run);
    // Exactly one board answers the broadcast, the one at 127.0.0.110.
    EXPECT_EQ(lastJson(run)["boards"], nlohmann::json::array({"127.0.0.110"})) << describe(run);
}

} // namespace
