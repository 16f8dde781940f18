// The LAN capture through the real workflow, progress poll and capture
// thread, against a scripted board and user on virtual time.
#include "workflow_fakes.h"

#include "ports/board_channel.h"

#include <cerrno>

// The board statuses of the tables below.
using enum r57::ports::BoardState;
using enum r57::ports::BoardDetail;

namespace {

using r57::capture::CaptureEnd;
using r57::ports::BoardStatus;
using r57::testing::Delivery;
using r57::testing::WorkflowTest;

using LanCapture = WorkflowTest;

// A normal capture: five polls rising to 100, then an image delivered in halves; the board's four
// values, model and variant are copied into the working values.
TEST_F(LanCapture, SuccessTakesTheBoardsValuesAndHandsOverTheCompleteImage) {
    values.ModelText = "old ";
    lan.statuses = {{Working, NoDetail, 0, 0, 0},
                    {Working, NoDetail, 0, 0, 0},
                    {Working, NoDetail, 0, 0, 40},
                    {Working, NoDetail, 0, 0, 90},
                    {Idle, NoDetail, 0, 0, 100}};
    const auto outcome = capture();
    EXPECT_EQ(outcome.end, CaptureEnd::Composed);
    EXPECT_EQ(ui.messages, std::vector<std::string>{});
    // Half the file was there first: only the complete one is handed over.
    ASSERT_EQ(opened.size(), 1u);
    // Only one image is opened, and it has the complete file's size.
    EXPECT_EQ(opened[0], "200x1788");
    EXPECT_EQ(screen.captures, 1);
    EXPECT_EQ(lan.cancels, 0);
    // LAN information 1..4 land in 2, 1, 4, 3; the strip view wants 1 and 2.
    EXPECT_EQ(values.BoardValue1, 20);
    EXPECT_EQ(values.BoardValue2, 10);
    EXPECT_EQ(values.BoardValue3, 40);
    EXPECT_EQ(values.BoardValue4, 30);
    EXPECT_EQ(stripMode, true);
    EXPECT_EQ(values.ModelText, "R-57 ");
    EXPECT_EQ(values.ModelVariant, 'S');
    EXPECT_EQ(window.deviceLabel, texts.LabelR45 + " R-57 ");
    EXPECT_TRUE(values.NetworkCapture);
    ASSERT_FALSE(ui.views.empty());
    // The first view is shown before any poll, at 0%.
    EXPECT_EQ(ui.views.front().title, texts.MsgStatusScanPC + " 0% " + texts.MsgComplete);
    // The board's progress, then the wait for its image, which can be cancelled.
    using r57::ports::ProgressKind;
    EXPECT_EQ(ui.progressKinds, (std::vector{ProgressKind::Capture, ProgressKind::Capture}));
    ASSERT_GE(ui.views.size(), 2u);
    // The second last view is the last poll; the last one is the wait for the image, with the same
    // title and Cancel turned on.
    const auto &lastPoll = ui.views[ui.views.size() - 2];
    EXPECT_EQ(lastPoll.percent, 100);
    EXPECT_EQ(lastPoll.title, texts.MsgStatusTransImage + " 100% " + texts.MsgComplete);
    EXPECT_FALSE(lastPoll.cancelEnabled) << "the board's own transfer cannot be cancelled";
    EXPECT_EQ(ui.views.back(), (r57::ports::ProgressView{lastPoll.title, 100, true}));
}

// Trace: after 50, a drop to 30 and an out-of-range 120 both leave 50 shown; 90 is taken, and the
// wait for the image shows 100.
TEST_F(LanCapture, PercentageOnlyRisesAndStaysAtMostAHundred) {
    lan.statuses = {{Working, NoDetail, 0, 0, 0},   {Working, NoDetail, 0, 0, 0},
                    {Working, NoDetail, 0, 0, 10},  {Working, NoDetail, 0, 0, 10},
                    {Working, NoDetail, 0, 0, 50},  {Working, NoDetail, 0, 0, 30},
                    {Working, NoDetail, 0, 0, 120}, {Working, NoDetail, 0, 0, 90},
                    {Idle, NoDetail, 0, 0, 90}};
    EXPECT_EQ(capture().end, CaptureEnd::Composed);
    std::vector<int> shown;
    for (std::size_t i = 1; i < ui.views.size(); ++i) {
        shown.push_back(ui.views[i].percent);
    }
    // The last is the wait for the image.
    EXPECT_EQ(shown, (std::vector<int>{10, 10, 50, 50, 50, 90, 90, 100}));
}

// A four-character model name leaves the stored model text and variant as they were and empties
// the window's label.
TEST_F(LanCapture, ModelNameOfFourCharactersEmptiesTheLabelOnly) {
    values.ModelText = "R-58 ";
    values.ModelVariant = 'W';
    lan.model = "R-57";
    EXPECT_EQ(capture().end, CaptureEnd::Composed);
    EXPECT_EQ(values.ModelText, "R-58 ");
    EXPECT_EQ(values.ModelVariant, 'W');
    EXPECT_EQ(window.deviceLabel, "");
}

// "7" and "4x" each cost one message, and "show" asks the board to display its password without
// one; "0042" reads as 42, and a fresh capture is sent with it after the first one with 0.
TEST_F(LanCapture, WrongPasswordTwiceThenTheRightOneRestartsTheCapture) {
    lan.lockPassword = 42;
    ui.passwords = {"7", "show", "4x", "0042"};
    EXPECT_EQ(capture().end, CaptureEnd::Composed);
    EXPECT_EQ(ui.messages, std::vector<std::string>(2, texts.MsgPasswordNotFine));
    EXPECT_EQ(values.BoardPassword, 42);
    EXPECT_EQ(lan.capturePasswords(), (std::vector<int>{0, 42})) << "a fresh capture with it";
    EXPECT_EQ(lan.showPasswordRequests, 1);
    ASSERT_EQ(opened.size(), 1u);
}

// With no passwords scripted the single entry dialog is cancelled, which ends the capture quietly.
TEST_F(LanCapture, CancelledPasswordEndsWithoutAMessage) {
    lan.lockPassword = 42;
    EXPECT_EQ(capture().end, CaptureEnd::PasswordCancelled);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(ui.passwordEntries, 1);
    EXPECT_TRUE(opened.empty());
}

// Two presses of "show" within two seconds reach the board once, and the window's buttons stay
// detached after each.
TEST_F(LanCapture, ShowPasswordKeepsTheButtonsDetachedAndAnswersOncePerTwoSeconds) {
    lan.lockPassword = 42;
    ui.passwords = {"show", "show", "42"};
    std::vector<bool> attachedAfterShow;
    ui.afterShowPassword = [&] { attachedAfterShow.push_back(window.buttonsAttached); };
    EXPECT_EQ(capture().end, CaptureEnd::Composed);
    EXPECT_EQ(lan.showPasswordRequests, 1) << "the second press came within two seconds";
    EXPECT_EQ(attachedAfterShow, (std::vector<bool>{false, false}));
}

// One row of refusals: the scripted statuses, the board's answer to the capture command, the one
// message expected, and the end.
struct Refusal {
    const char *name;
    std::vector<BoardStatus> statuses;
    int ack;
    const char *message; // the key's text, empty for none
    CaptureEnd end;
};

// Gives the test framework the row's name to print in failure output.
void PrintTo(const Refusal &r, std::ostream *os) {
    *os << r.name;
}

class LanRefusal : public WorkflowTest, public ::testing::WithParamInterface<Refusal> {};

// A refusal ends with one message, before any progress dialog, with no cancel sent and nothing
// opened.
TEST_P(LanRefusal, EndsWithTheSystemsMessageAndAbandonsTheReception) {
    const Refusal &r = GetParam();
    lan.statuses = r.statuses;
    lan.captureAck = r.ack;
    const auto outcome = capture();
    EXPECT_EQ(outcome.end, r.end);
    EXPECT_EQ(ui.messages, std::vector<std::string>{r.message});
    EXPECT_TRUE(ui.views.empty()) << "no progress dialog";
    EXPECT_EQ(lan.cancels, 0);
    EXPECT_TRUE(opened.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Board, LanRefusal,
    ::testing::Values(
        Refusal{"busy", {{Busy, NoDetail, 0, 0, 0}}, 6, "Glyphboard is busy.", CaptureEnd::Busy},
        Refusal{"working_without_ack",
                {{Working, NoDetail, 0, 0, 0}},
                21,
                "Glyphboard is busy.",
                CaptureEnd::Busy},
        Refusal{"refused", {{Idle, NoDetail, 0, 0, 0}}, 21, "ERROR", CaptureEnd::Refused},
        Refusal{"attention",
                {{SeeDetail, r57::ports::BoardDetail{3}, 0, 0, 0}},
                6,
                "ERROR",
                CaptureEnd::Refused}),
    [](const auto &test) { return std::string(test.param.name); });

// Each bad input ends before any screenshot is taken; the buttons are attached again and the
// keep-visible timer runs afterwards. "...1234" with port 0 passes both checks, so its case ends
// at the board lookup.
TEST_F(LanCapture, BadInputAndAMissingBoardEndBeforeTheScreenshot) {
    struct Case {
        std::string address;
        int port;
        bool present;
        std::string message;
        CaptureEnd end;
    };
    const std::vector<Case> cases{
        {"192.168.0", 60001, true, texts.MsgIPNotFine, CaptureEnd::BadAddress},
        {"192.168.000.0100", 60001, true, texts.MsgIPNotFine, CaptureEnd::BadAddress},
        {"1.2.3.", 60001, true, texts.MsgIPNotFine, CaptureEnd::BadAddress},
        {"w.x.y.z", 60001, true, texts.MsgIPNotFine, CaptureEnd::BadAddress},
        {"192.168.0.10", 65536, true, texts.MsgPortNotFine, CaptureEnd::BadPort},
        {"192.168.0.10", -1, true, texts.MsgPortNotFine, CaptureEnd::BadPort},
        {"...1234", 0, false, texts.MsgSelectedBoardNotFound, CaptureEnd::NoBoard},
    };
    for (const Case &c : cases) {
        ui.messages.clear();
        lan.present = c.present;
        auto r = request(r57::capture::ConnectionMode::Network);
        r.connection->BoardAddress = c.address;
        r.connection->BoardPort = c.port;
        EXPECT_EQ(r57::capture::CaptureWorkflow(ports()).run(r).end, c.end) << c.address;
        EXPECT_EQ(ui.messages, std::vector<std::string>{c.message}) << c.address;
        EXPECT_TRUE(window.buttonsAttached);
        EXPECT_TRUE(window.keepVisibleTimerRunning);
    }
    EXPECT_EQ(screen.captures, 0);
}

// Declining the screenshot ends the capture before any command or status query reaches the board.
TEST_F(LanCapture, DeclinedScreenshotSendsNoCommand) {
    screen.give = false;
    EXPECT_EQ(capture().end, CaptureEnd::Declined);
    EXPECT_TRUE(lan.capturePasswords().empty());
    EXPECT_EQ(lan.statusQueries, 0);
}

// Cancel at the second poll sends one cancel command, deletes the partly received file and opens
// nothing.
TEST_F(LanCapture, CancelSendsTheCancelCommandAndDeletesTheFile) {
    lan.statuses = {
        {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 20}};
    ui.cancelAtPoll = 2;
    const int queriesBefore = 2;
    EXPECT_EQ(capture().end, CaptureEnd::Cancelled);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(lan.cancels, 1);
    EXPECT_EQ(lan.statusQueries, queriesBefore + 1) << "the poll after Cancel asks nothing";
    EXPECT_TRUE(opened.empty());
}

TEST_F(LanCapture, BoardLostDuringTheProgress) {
    lan.statuses = {
        {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 20}};
    lan.goneAfterQueries = 3; // the first check and two polls
    // The board going missing mid-progress ends the capture with the board-not-found message.
    EXPECT_EQ(capture().end, CaptureEnd::BoardLost);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgSelectedBoardNotFound});
    EXPECT_EQ(lan.cancels, 0) << "a board that is gone is not told to cancel";
}

// A failure status during the progress ends as refused, with the board told to cancel and no
// message.
TEST_F(LanCapture, BoardFailureClosesTheProgressAndCancels) {
    lan.statuses = {{Working, NoDetail, 0, 0, 0},
                    {Working, NoDetail, 0, 0, 0},
                    {Working, NoDetail, 0, 0, 20},
                    {SeeDetail, Failure, 0, 0, 20}};
    EXPECT_EQ(capture().end, CaptureEnd::Refused);
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(lan.cancels, 1);
}

// Progress stops at 10%; the stall rule gives up, cancels on the board and shows the USB return
// error.
TEST_F(LanCapture, ThirtySecondsWithoutARiseGiveUp) {
    lan.statuses = {
        {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 10}};
    const auto realStart = std::chrono::steady_clock::now();
    EXPECT_EQ(capture().end, CaptureEnd::Stalled);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgUsbReturnErr});
    EXPECT_EQ(lan.cancels, 1);
    // The rise came with the first poll, 2.5 s after the start; the first
    // poll 31 whole seconds (more than 30 ticks) later gives up.
    EXPECT_EQ(clock.ms(), 2000 + 500 + 31000);
    // The 33.5 seconds above pass on the virtual clock, so the real run stays well under 20
    // seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, std::chrono::seconds(20));
}

// The working values' timings replace the program's: the same path, sooner.
TEST_F(LanCapture, ShortTimingsTakeTheSamePathSooner) {
    using namespace std::chrono_literals;
    // All three timings come from the working values; in the test above the program's own gave a
    // 2000 ms settle and 500 ms polls.
    values.timings.commandSettle = 100ms;
    values.timings.pollInterval = 20ms;
    values.timings.stallTick = 10ms;
    lan.statuses = {
        {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 10}};
    EXPECT_EQ(capture().end, CaptureEnd::Stalled);
    // The rise with the first poll; more than 30 ticks is 310 ms, reached at
    // the 16th poll after it.
    EXPECT_EQ(clock.ms(), 100 + 20 + 320);
}

// An image that arrives after the board went idle is still opened, at its full size.
TEST_F(LanCapture, ImageThatArrivesLateIsStillTaken) {
    lan.delivery = Delivery::Late;
    EXPECT_EQ(capture().end, CaptureEnd::Composed);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], "200x1788");
}

// An image that never comes or breaks off ends with the general error, nothing opened and no
// reception left running.
TEST_F(LanCapture, ImageThatNeverComesOrBreaksIsNeverOpened) {
    for (Delivery delivery : {Delivery::Never, Delivery::Broken}) {
        lan.delivery = delivery;
        ui.messages.clear();
        EXPECT_EQ(capture().end, CaptureEnd::NoImage);
        EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgErrorOTHER});
        EXPECT_TRUE(opened.empty());
        EXPECT_EQ(lan.activeCaptures(), 0);
    }
}

// A full disk or an endless stream is named after the message.
TEST_F(LanCapture, AReceptionThatFailedOnItsFileSaysWhy) {
    lan.delivery = Delivery::Broken;
    // The failure's reason follows the general message after a newline: the system's text for a
    // full disk, and the 512 MB limit for an oversized stream.
    for (const int error : {ENOSPC, EFBIG}) {
        lan.brokenBy = error;
        ui.messages.clear();
        const auto outcome = capture();
        EXPECT_EQ(outcome.end, CaptureEnd::NoImage);
        EXPECT_EQ(ui.messages,
                  std::vector<std::string>{texts.MsgErrorOTHER + "\n" + outcome.reason});
        EXPECT_NE(
            outcome.reason.find(error == ENOSPC ? "No space left on device" : "more than 512 MB"),
            std::string::npos)
            << outcome.reason;
        EXPECT_TRUE(opened.empty());
    }
}

// Our own stop at any wait (a terminal's interrupt, or Cancel while the
// image is awaited): the board is told, nothing is kept or opened.
TEST_F(LanCapture, AStopOrCancelEndsEveryWaitAsCancelled) {
    // Three virtual times at which a stop is asked for, and one case where Cancel is pressed
    // instead while the image is awaited.
    struct Case {
        const char *when;
        long long stopAtMs; // -1: Cancel pressed instead, at the given poll
        int cancelAtPoll;
    };
    const Case cases[] = {
        {"while the command settles", 1000, -1},
        {"during the progress", 2700, -1},
        {"while the image is awaited", 4000, -1},
        {"Cancel while the image is awaited", -1, 20},
    };
    lan.delivery = Delivery::Never;
    for (const Case &c : cases) {
        lan.restart();
        ui.messages.clear();
        // Reset so that cancelAtPoll counts from the start of this case.
        ui.cancelPolls = 0;
        ui.cancelAtPoll = c.cancelAtPoll;
        const long long start = clock.ms();
        // Polled by the workflow; answers true once this case's virtual time reaches stopAtMs, and
        // never when that is -1.
        ui.stop = [&] { return c.stopAtMs >= 0 && clock.ms() - start >= c.stopAtMs; };
        EXPECT_EQ(capture().end, CaptureEnd::Cancelled) << c.when;
        EXPECT_EQ(lan.cancels, 1) << c.when;
        EXPECT_TRUE(ui.messages.empty()) << c.when;
        EXPECT_TRUE(opened.empty()) << c.when;
        // Every case ends within six virtual seconds, well before any stall rule gives up.
        EXPECT_LT(clock.ms() - start, 6000) << c.when;
    }
}

// A scan that cannot be composed shows its code as the message: an empty screenshot gives -4, and
// a board file that is not an image gives -2.
TEST_F(LanCapture, AScanThatDoesNotComposeShowsItsCode) {
    screen.empty = true; // nothing to lay under the handwriting
    const auto outcome = capture();
    EXPECT_EQ(outcome.end, CaptureEnd::OpenFailed);
    EXPECT_EQ(outcome.code, -4);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"ERROR     -4"});
    // The image window still receives the code, so the board's scan is shown by itself.
    EXPECT_EQ(imageWindow.lastCode, -4) << "the board is shown alone";

    lan.image = "not an image";
    ui.messages.clear();
    EXPECT_EQ(capture().code, -2);
    EXPECT_EQ(ui.messages, std::vector<std::string>{"ERROR     -2"});
}

} // namespace
