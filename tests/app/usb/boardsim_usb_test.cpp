// The simulated USB board's side of the turn, with the PC's part played by hand.
#include "usb_test_support.h"

#include "usb/board_result.h"
#include "usb_board.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using r57::boardsim::UsbBoard;
using r57::boardsim::UsbSettings;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Builds a UsbBoard over a BoardFolder and plays the PC's half of the hand-over by hand. Hiding
// the folder gives the board its turn, and each poll passes the current time.
class SimulatedUsbBoard : public ::testing::Test {
protected:
    // This can be called again within one test to replace the board with one carrying another
    // fault. prepare returns an empty string when the board is ready.
    void make(UsbSettings::Fault fault = UsbSettings::Fault::None, std::uint8_t code = 0) {
        UsbSettings settings;
        settings.label = "R-57";
        settings.dir = drive.string();
        settings.fault = fault;
        settings.errorCode = code;
        r57::boardsim::BoardBehaviour behaviour;
        behaviour.model = "R-58W";
        behaviour.info = {1, 2, 3, 4};
        behaviour.captureSeconds = 10;
        behaviour.feedSeconds = 5;
        board = std::make_unique<UsbBoard>(settings, behaviour, image, log);
        ASSERT_EQ(board->prepare(), "");
    }
    // The PC's turn: maybe write a command, then hide cmd/ and let the board look.
    void turn(double now, std::optional<std::uint8_t> command = std::nullopt) {
        if (command) {
            // The magic followed by one command byte, the well-formed command shape, unlike the
            // two bytes sent in ActsOnlyOnItsTurn.
            files.write("boardctrl.bin", Bytes{0x01, 0x23, 0x45, 0x67, *command});
        }
        files.setHidden(true);
        board->poll(now);
    }
    std::optional<r57::usb::UsbResultRecord> result() const {
        const auto bytes = files.read("result.bin");
        if (!bytes) {
            return std::nullopt;
        }
        return r57::usb::decodeBoardResult(*bytes);
    }
    // The progress file's length is the measure, and a missing file counts as 0.
    std::size_t progress() const { return files.read("progress.bin").value_or(Bytes{}).size(); }

    r57::testing::BoardFolder files; // its root is the drive
    // The board's drive is the folder above files.root(), so the folder the tests write to sits
    // inside it.
    fs::path drive = fs::path(files.root()).parent_path();
    std::shared_ptr<const Bytes> image = std::make_shared<const Bytes>(Bytes{0x89, 'P', 'N', 'G'});
    r57::boardsim::Logger log{"test", false};
    std::unique_ptr<UsbBoard> board;
};

} // namespace

TEST_F(SimulatedUsbBoard, CaptureGrowsProgressThenLeavesImageAndResult) {
    make();
    turn(0, 0x12);
    EXPECT_FALSE(files.hidden()) << "the board hands the turn back";
    EXPECT_FALSE(files.exists("boardctrl.bin")) << "the command is taken";
    turn(4.5);
    // Progress bytes track the share of captureSeconds that has passed: 4.5 of 10 gives 45, and 10
    // gives 100 along with the result.
    EXPECT_EQ(progress(), 45u);
    EXPECT_FALSE(result());
    turn(10);
    EXPECT_EQ(progress(), 100u);
    const auto r = result();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Status, 0);
    // Value1 and Value4 match the first and last of behaviour.info {1, 2, 3, 4}, and the variant
    // matches the last letter of R-58W.
    EXPECT_EQ(r->Value1, 1);
    EXPECT_EQ(r->Value4, 4);
    EXPECT_EQ(r->ModelVariant, 'W');
    EXPECT_TRUE(fs::exists(drive / "GBImage.png"));
}

TEST_F(SimulatedUsbBoard, ActsOnlyOnItsTurn) {
    make();
    files.write("boardctrl.bin", Bytes{0x01, 0x23, 0x45, 0x67, 0x12});
    // The folder is still visible, so this poll must leave the command alone.
    board->poll(0);
    EXPECT_TRUE(files.exists("boardctrl.bin")) << "cmd/ visible: the PC's turn";
    turn(1, std::nullopt);
    // Two bytes, not the five of a well-formed command.
    files.write("boardctrl.bin", Bytes{0x01, 0x02});
    turn(2);
    EXPECT_FALSE(files.exists("boardctrl.bin")) << "a malformed command is dropped";
}

TEST_F(SimulatedUsbBoard, BusyFeedAndCancel) {
    make();
    turn(0, 0x11);
    turn(1, 0x12);
    ASSERT_TRUE(result());
    // The feed started at 0 lasts feedSeconds 5, so the capture at 1 arrives while it runs.
    EXPECT_EQ(result()->Status, 2) << "a capture during a feed finds the board busy";
    turn(5);
    // At 5 the feed's time is up, and its own result replaces the busy answer.
    EXPECT_EQ(result()->Status, 0) << "the feed ends with its own result";

    turn(6, 0x12);
    EXPECT_FALSE(result()) << "a new job clears the old result";
    turn(7, 0x13);
    // 0x13 while the capture runs gives status 1 and removes the progress file and the image.
    EXPECT_EQ(result()->Status, 1);
    EXPECT_FALSE(files.exists("progress.bin"));
    EXPECT_FALSE(fs::exists(drive / "GBImage.png"));
}

// The PC kept the turn past the feed's end (its worker stopped) and then
// sends a capture: the feed ends first and the capture is taken, so the
// capture's answer is never overwritten by the feed's result.
TEST_F(SimulatedUsbBoard, CaptureAfterAFeedWhoseEndWasNotYetWritten) {
    make();
    turn(0, 0x11);
    turn(6, 0x12);
    EXPECT_FALSE(result()) << "the feed's result is cleared by the capture, not left as its answer";
    EXPECT_EQ(progress(), 0u);
    // 16 is the capture's start at 6 plus captureSeconds 10.
    turn(16);
    ASSERT_TRUE(result());
    EXPECT_EQ(result()->Status, 0);
    EXPECT_EQ(result()->ModelVariant, 'W') << "the capture's own result";
    EXPECT_TRUE(fs::exists(drive / "GBImage.png"));
}

TEST_F(SimulatedUsbBoard, Faults) {
    make(UsbSettings::Fault::Status2);
    turn(0, 0x12);
    EXPECT_EQ(result()->Status, 2);

    // Removed so the next board's result is not confused with this one's.
    fs::remove(files.file("result.bin"));
    make(UsbSettings::Fault::Status3, 7);
    turn(0, 0x12);
    turn(20);
    EXPECT_EQ(result()->Status, 3);
    EXPECT_EQ(result()->ErrorCode, 7);
    EXPECT_FALSE(fs::exists(drive / "GBImage.png"));

    fs::remove(files.file("result.bin"));
    make(UsbSettings::Fault::Stall);
    turn(0, 0x12);
    turn(100);
    // The stalled capture stops at 40 and never writes a result, even long past captureSeconds.
    EXPECT_EQ(progress(), 40u);
    EXPECT_FALSE(result());

    make(UsbSettings::Fault::VanishRemove);
    turn(0, 0x12);
    turn(6);
    EXPECT_FALSE(fs::exists(files.cmd()));
    EXPECT_TRUE(board->vanished());

    make(UsbSettings::Fault::VanishRename);
    turn(0, 0x12);
    turn(6);
    EXPECT_FALSE(fs::exists(files.cmd()));
    EXPECT_TRUE(fs::is_directory(drive / "cmd.vanished"));
}

TEST(UsbBoardOptions, ParseDriveAndFaults) {
    UsbSettings s;
    // The text splits at the first '=', so the folder keeps any later '='.
    EXPECT_TRUE(r57::boardsim::parseUsbDrive("R-58=/tmp/x=y", s));
    EXPECT_EQ(s.label, "R-58");
    EXPECT_EQ(s.dir, "/tmp/x=y");
    for (const char *bad : {"", "R-57", "=dir", "R-57="}) {
        EXPECT_FALSE(r57::boardsim::parseUsbDrive(bad, s)) << bad;
    }
    EXPECT_TRUE(r57::boardsim::parseUsbFault("status3:255", s));
    EXPECT_EQ(s.errorCode, 255);
    // The error code must be 1 to 255, written without leading zeros.
    for (const char *bad : {"status3:0", "status3:256", "status3:", "status3:x", "status3:-1",
                            "status3:0003", "nope"}) {
        EXPECT_FALSE(r57::boardsim::parseUsbFault(bad, s)) << bad;
    }
}
