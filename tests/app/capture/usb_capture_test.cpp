// The USB capture through the real workflow and progress poll, against a
// scripted board drive and user on virtual time.
#include "workflow_fakes.h"

#include <fstream>

namespace {

using r57::capture::CaptureEnd;
using r57::capture::ConnectionMode;
using r57::testing::FakeUsb;
using r57::testing::WorkflowTest;

// boardLeavesImage makes the fake write a 64x1878 PNG to the drive at the moment the result is
// read. Without it no image appears.
class UsbCapture : public WorkflowTest {
protected:
    // Tall enough for the strips of the result's values: 100 + 1728 + 50 rows.
    void boardLeavesImage() { usb.imageWithResult = r57::testing::scanPng(64, 1878); }
};

// The default result record carries 100, 50, 7 and 'S', which land in BoardValue1, BoardValue3,
// BoardValue4 and ModelVariant. 100 + 1728 + 50 gives the 1878-row image.
TEST_F(UsbCapture, SuccessTakesTheResultsValuesAndOpensTheDrivesImage) {
    boardLeavesImage();
    const auto outcome = capture(ConnectionMode::Usb);
    EXPECT_EQ(outcome.end, CaptureEnd::Composed);
    EXPECT_TRUE(outcome.usb);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "64x1878");
    EXPECT_EQ(usb.commands, std::vector<std::uint8_t>{0x12});
    EXPECT_EQ(usb.deletes, 5)
        << "stale exchange files go first, and the answer files again before the command";
    EXPECT_EQ(values.BoardValue1, 100);
    EXPECT_EQ(values.BoardValue3, 50);
    EXPECT_EQ(values.BoardValue4, 7);
    EXPECT_EQ(stripMode, true) << "the USB strip test uses values 1 and 3";
    EXPECT_EQ(values.ModelVariant, 'S');
    EXPECT_FALSE(values.NetworkCapture);
    EXPECT_EQ(ui.progressKinds,
              std::vector<r57::ports::ProgressKind>{r57::ports::ProgressKind::Capture});
    // The last progress view shows 70, the last percentage answered before the result.
    EXPECT_EQ(ui.views.back().percent, 70);
    // The received image stays on the drive after it has been opened.
    EXPECT_TRUE(std::filesystem::exists(drive.path() / "GBImage.png")) << "never deleted";
}

// With a drive present, the LAN is never asked whether a board exists.
TEST_F(UsbCapture, AutomaticModeTakesTheDriveAndNeverTouchesTheLan) {
    boardLeavesImage();
    EXPECT_EQ(capture(ConnectionMode::Automatic).end, CaptureEnd::Composed);
    EXPECT_EQ(lan.existenceQueries, 0);
}

// With no drive, the workflow spends 500 ms of virtual time before trying the LAN. It then reports
// that the selected board was not found.
TEST_F(UsbCapture, AutomaticModeWithoutADriveGoesToTheLanAfterHalfASecond) {
    usb.present = false;
    lan.present = false;
    EXPECT_EQ(capture(ConnectionMode::Automatic).end, CaptureEnd::NoBoard);
    EXPECT_EQ(clock.ms(), 500);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgSelectedBoardNotFound});
}

// A missing drive ends before any screenshot is taken. A command send that times out ends as
// Refused, and its reason names channel code 1.
TEST_F(UsbCapture, NoDriveAndUnwrittenCommand) {
    usb.present = false;
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::NoBoard);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgNotUsbConnect});
    EXPECT_EQ(screen.captures, 0);

    usb.present = true;
    usb.sendResult = r57::usb::ChannelTimeout;
    // The same fakes serve both captures, so the first run's messages are cleared first.
    ui.messages.clear();
    const auto unwritten = capture(ConnectionMode::Usb);
    EXPECT_EQ(unwritten.end, CaptureEnd::Refused);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgErrorOTHER + "\n" + unwritten.reason});
    EXPECT_NE(unwritten.reason.find("channel code 1"), std::string::npos) << unwritten.reason;
}

// Cancel is pressed at the second cancel poll, which writes the cancel command 0x13 after the
// capture command 0x12.
TEST_F(UsbCapture, CancelWritesCode19AndTheResultEndsTheDialogAsCancelled) {
    usb.answers = {10, 20, 30, FakeUsb::Result};
    usb.result.Status = 3;
    usb.result.ErrorCode = 0;
    ui.cancelAtPoll = 2;
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::Cancelled)
        << "our cancel, not a failure";
    EXPECT_EQ(usb.commands, (std::vector<std::uint8_t>{0x12, 0x13}));
    EXPECT_TRUE(ui.messages.empty()) << "status 3 with code 0 says nothing";
    EXPECT_TRUE(opened.empty());
}

// The cancel write times out, so the capture runs on to Composed. No progress view ever disables
// the cancel button.
TEST_F(UsbCapture, UnwrittenCancelLeavesTheButtonEnabled) {
    usb.answers = {10, 20, 30, FakeUsb::Result};
    usb.cancelResult = r57::usb::ChannelTimeout;
    boardLeavesImage();
    ui.cancelAtPoll = 1;
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::Composed);
    EXPECT_EQ(usb.commands, (std::vector<std::uint8_t>{0x12, 0x13}));
    for (const auto &view : ui.views) {
        EXPECT_TRUE(view.cancelEnabled);
    }
}

// The drive vanishes once one answer has been read. At 59 percent the second read, which misses,
// ends the capture.
TEST_F(UsbCapture, DriveGoneBelowSixtyPercentEndsAfterTwoMisses) {
    usb.answers = {59};
    usb.vanishAfterReads = 1;
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::BoardLost);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgDetatchErr});
    EXPECT_EQ(usb.responseReads, 2) << "one more poll read, the second miss ends it";
}

// From 60 percent upward the poll tolerates misses, and the 30th read ends the capture.
TEST_F(UsbCapture, DriveGoneAboveSixtyPercentWaitsForThirtyMisses) {
    usb.answers = {60};
    usb.vanishAfterReads = 1;
    const auto outcome = capture(ConnectionMode::Usb);
    EXPECT_EQ(outcome.end, CaptureEnd::BoardLost);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgDetatchErr});
    EXPECT_EQ(usb.responseReads, 30) << "29 polls still read, the 30th miss ends it";
}

// An empty answer list makes every read return nothing, so the poll gives up as Stalled.
TEST_F(UsbCapture, NoProgressForThirtySecondsGivesUp) {
    usb.answers = {};
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::Stalled);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgUsbReturnErr});
}

// Each case pairs a result status and error code with its message (empty: none) and its end. After
// every case the USB worker must be stopped, and no case opens an image.
TEST_F(UsbCapture, ResultStatusAndErrorCodesGiveTheirMessages) {
    struct Case {
        int status;
        int errorCode;
        std::string message; // empty: none
        CaptureEnd end;
    };
    const std::vector<Case> cases{
        {2, 0, texts.MsgStatusBusy, CaptureEnd::Busy},
        {3, 0, "", CaptureEnd::Refused},
        {3, 1, texts.MsgErrorE4, CaptureEnd::Refused},
        {3, 2, texts.MsgErrorE5, CaptureEnd::Refused},
        {3, 3, texts.MsgErrorFL, CaptureEnd::Refused},
        {3, 4, texts.MsgErrorOTHER, CaptureEnd::Refused},
        {3, 5, texts.MsgErrorE3, CaptureEnd::Refused},
        {3, 6, texts.MsgErrorOTHER, CaptureEnd::Refused},
        {3, 255, texts.MsgErrorOTHER, CaptureEnd::Refused},
        {1, 3, "", CaptureEnd::Refused},
        {4, 0, "", CaptureEnd::Refused},
    };
    boardLeavesImage();
    for (const Case &c : cases) {
        // A single Result answer makes the first poll read the result.
        usb.answers = {FakeUsb::Result};
        usb.result.Status = static_cast<std::uint8_t>(c.status);
        usb.result.ErrorCode = static_cast<std::uint8_t>(c.errorCode);
        ui.messages.clear();
        EXPECT_EQ(capture(ConnectionMode::Usb).end, c.end) << c.status << "/" << c.errorCode;
        const std::vector<std::string> expected =
            c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message};
        EXPECT_EQ(ui.messages, expected) << c.status << "/" << c.errorCode;
        EXPECT_FALSE(usb.workerRunning);
    }
    EXPECT_TRUE(opened.empty());
}

TEST_F(UsbCapture, MissingImageAndFailedHandOver) {
    // The fixture sets no image, so the result arrives with nothing on the drive. The message is
    // the generic error plus the reason.
    const auto missing = capture(ConnectionMode::Usb);
    EXPECT_EQ(missing.end, CaptureEnd::NoImage);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgErrorOTHER + "\n" + missing.reason});

    boardLeavesImage();
    // Junk bytes on the drive fail to open, and the failure is shown as "ERROR     -2".
    usb.imageWithResult = "not an image";
    usb.answers = {FakeUsb::Result};
    ui.messages.clear();
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::OpenFailed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"ERROR     -2"});
}

// A feed's late result read as the capture's answer, with an earlier
// capture's image still on the drive: never composed.
TEST_F(UsbCapture, AnImageFromBeforeTheCommandNeverEndsTheCapture) {
    // An older 32x24 image is left on the drive. With no new image written at the result, the
    // capture ends as NoImage instead of opening it.
    std::ofstream(drive.path() / "GBImage.png", std::ios::binary) << r57::testing::scanPng(32, 24);
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::NoImage);
    EXPECT_TRUE(opened.empty());

    boardLeavesImage();
    // This time the board overwrites the stale file when it answers, so only the new 64x1878 image
    // is opened.
    std::ofstream(drive.path() / "GBImage.png", std::ios::binary) << r57::testing::scanPng(32, 24);
    usb.answers = {30, 70, FakeUsb::Result};
    EXPECT_EQ(capture(ConnectionMode::Usb).end, CaptureEnd::Composed);
    EXPECT_EQ(opened, std::vector<std::string>{"64x1878"});
}

// A terminal's interrupt ends the capture at any wait, as cancelled: the
// board is told while it may still be working, nothing is opened.
TEST_F(UsbCapture, AStopEndsEveryWaitAsCancelled) {
    // Each case stops after the given virtual time: before the command (none sent), during the
    // progress (the cancel 0x13 follows 0x12), or after the result (only 0x12).
    struct Case {
        const char *when;
        long long stopAtMs;
        std::vector<std::uint8_t> commands;
    };
    const Case cases[] = {
        {"before the command", 0, {}},
        {"during the progress", 700, {0x12, 0x13}},
        {"after the result, before the image", 1600, {0x12}},
    };
    for (const Case &c : cases) {
        // Per-case state is reset, and no image is scripted, so the stop is what ends every case.
        usb.commands.clear();
        usb.answers = {30, 90, FakeUsb::Result};
        usb.imageWithResult.reset();
        imageWindow.shown.clear();
        ui.messages.clear();
        // The clock carries over between cases, so each stop time is measured from this case's
        // start.
        const long long start = clock.ms();
        ui.stop = [&] { return clock.ms() - start >= c.stopAtMs; };
        const auto outcome = capture(ConnectionMode::Usb);
        EXPECT_EQ(outcome.end, CaptureEnd::Cancelled) << c.when;
        EXPECT_EQ(usb.commands, c.commands) << c.when;
        EXPECT_TRUE(ui.messages.empty()) << c.when;
        EXPECT_TRUE(opened.empty()) << c.when;
    }
}

} // namespace
