/*
 * Checks UsbChannel's request slots without a board. A post or fetch answers 0 when served, 1 when
 * timed out, 2 when busy and 3 when too long. Tests also count the wait steps a time-out takes and
 * check how a slot's RequestMark settles between the waiting thread and a worker. The worker is
 * played from ScriptUi's event hook, either by claiming and finishing the mark by hand or by
 * running a CommunicationPass.
 */
#include "usb_test_support.h"

#include "usb/communication_pass.h"
#include "usb/request_mark.h"

#include <gtest/gtest.h>

using r57::testing::BoardFolder;
using r57::testing::FakeClock;
using r57::testing::ScriptUi;
using r57::usb::RequestMark;
using r57::usb::UsbChannel;
using Bytes = std::vector<std::uint8_t>;

namespace {

class Slots : public ::testing::Test {
protected:
    Slots() : channel({ui, clock, ModelText, board.roots()}) {}
    BoardFolder board;
    ScriptUi ui;
    FakeClock clock{r57::testing::kChannelYield};
    std::string ModelText;
    UsbChannel channel;
};

const Bytes CaptureCommand{0x01, 0x23, 0x45, 0x67, 0x12};

} // namespace

TEST_F(Slots, LengthLimitAndBusy) {
    // 257 bytes is one more than a slot holds, so the post is refused with 3 before the mark is
    // touched.
    EXPECT_EQ(channel.PostCommandFile(Bytes(257, 1), 2000, false), 3);
    EXPECT_TRUE(channel.state().CommandSlot.mark.isFree()) << "nothing posted";

    Bytes full(256);
    for (std::size_t i = 0; i < full.size(); ++i) {
        full[i] = static_cast<std::uint8_t>(i);
    }
    EXPECT_EQ(channel.PostCommandFile(full, 2000, false), 0);
    EXPECT_EQ(channel.state().CommandSlot.length, 256);
    EXPECT_EQ(
        Bytes(channel.state().CommandSlot.bytes.begin(), channel.state().CommandSlot.bytes.end()),
        full);
    EXPECT_EQ(channel.PostCommandFile(CaptureCommand, 2000, false), 2);
    EXPECT_EQ(channel.SendBoardCommand(0x11, 2000, true), 2);
    // full[4] was 4, so the slot still holds the first post after the busy one.
    EXPECT_EQ(channel.state().CommandSlot.bytes[4], 4) << "a busy post leaves the slot alone";

    channel.state().ResponseSlot.mark.post();
    std::array<std::uint8_t, 256> buffer{};
    int count = -1;
    // A slot that was posted and never served answers 2 to a second request.
    EXPECT_EQ(channel.FetchResponseFile(buffer, count, 1000), 2);
}

TEST_F(Slots, TimeOutWithdrawsAfter201Steps) {
    EXPECT_EQ(channel.PostCommandFile(CaptureCommand, 2000, true), 1);
    // A 2000 time-out waits 201 steps and a 1000 time-out waits 101, after which the request is
    // withdrawn.
    EXPECT_EQ(ui.steps, 201);
    EXPECT_TRUE(channel.state().CommandSlot.mark.isFree());

    ui.steps = 0;
    std::array<std::uint8_t, 256> buffer{};
    int count = -1;
    EXPECT_EQ(channel.FetchResponseFile(buffer, count, 1000), 1);
    EXPECT_EQ(ui.steps, 101);
    EXPECT_EQ(count, 0);
    EXPECT_TRUE(channel.state().ResponseSlot.mark.isFree());
    EXPECT_EQ(channel.ReadBoardResponse(), 0);
}

TEST_F(Slots, NoTimeOutWaitsUntilServedAndHandlersInsideGetBusy) {
    int nestedResult = -1;
    ui.onEvents = [&](int step) {
        if (step == 3) {
            // A post from inside the event hook, while the outer post waits, finds the slot taken
            // and returns 2 at once.
            nestedResult = channel.PostCommandFile(CaptureCommand, 0, false);
        }
        if (step == 700) {
            auto &mark = channel.state().CommandSlot.mark;
            mark.finish(*mark.claim());
        }
    };
    EXPECT_EQ(channel.PostCommandFile(CaptureCommand, 0, true), 0);
    // A time-out of 0 never gives up, so the wait ends on the step the request is finished.
    EXPECT_EQ(ui.steps, 700);
    EXPECT_EQ(nestedResult, 2);
}

TEST_F(Slots, RequestInServiceAtTheTimeOutIsWaitedForAndAnswered) {
    auto &slot = channel.state().ResponseSlot;
    std::optional<RequestMark::Ticket> ticket;
    ui.onEvents = [&](int step) {
        if (step == 50) {
            ticket = slot.mark.claim();
            slot.bytes[0] = 42;
            slot.count = 1;
        }
        if (step == 400) {
            // The request is claimed at 50, so it is in service when the 1000 time-out runs out at
            // step 101. The wait therefore goes on to 400 and returns its byte.
            slot.mark.finish(*ticket);
        }
    };
    std::array<std::uint8_t, 256> buffer{};
    int count = 0;
    EXPECT_EQ(channel.FetchResponseFile(buffer, count, 1000), 0);
    EXPECT_EQ(ui.steps, 400);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(buffer[0], 42);
}

TEST_F(Slots, RetryUnhidesTheFolderThenTimesOut) {
    board.setHidden(true);
    EXPECT_EQ(channel.SendBoardCommand(0x12, 2000, true), 1);
    // Two full waits of 201 steps: the first times out, then the channel finds the drive, unhides
    // the folder and posts again.
    EXPECT_EQ(ui.steps, 402);
    EXPECT_FALSE(board.hidden());
    // Finding the drive for the retry writes the model text.
    EXPECT_EQ(ModelText, "R-57 ");
    EXPECT_FALSE(board.exists("boardctrl.bin"));
}

TEST_F(Slots, RetryIsServedOnceTheFolderIsVisible) {
    board.setHidden(true);
    r57::usb::CommunicationPass pass(channel.state(), board.roots(), clock);
    ui.onEvents = [&](int) { pass.run(); };
    EXPECT_EQ(channel.SendBoardCommand(0x12, 2000, true), 0);
    // 201 steps pass unserved while the folder is hidden, then the retry is served on its first
    // step.
    EXPECT_EQ(ui.steps, 202);
    EXPECT_EQ(board.read("boardctrl.bin"), CaptureCommand);
    EXPECT_TRUE(board.hidden()) << "the worker hands the turn back to the board";
}

TEST_F(Slots, NoRetryWithoutTheDrive) {
    BoardFolder other;
    auto roots = other.roots();
    roots.simulatedDrives.clear();
    UsbChannel lonely({ui, clock, ModelText, roots});
    EXPECT_EQ(lonely.SendBoardCommand(0x12, 2000, true), 1);
    EXPECT_EQ(ui.steps, 201);
}

TEST_F(Slots, WithdrawnRequestIsNeverWrittenAfterwards) {
    board.setHidden(true);
    EXPECT_EQ(channel.PostCommandFile(CaptureCommand, 100, true), 1);
    board.setHidden(false);
    r57::usb::CommunicationPass pass(channel.state(), board.roots(), clock);
    pass.run();
    // The request was withdrawn at the time-out, so the later pass finds nothing to write.
    EXPECT_FALSE(board.exists("boardctrl.bin"));
    EXPECT_TRUE(board.hidden()) << "the pass ran and handed the turn back";
}

TEST(RequestMarkTest, StaleEndNeverServesALaterRequest) {
    RequestMark mark;
    mark.post();
    EXPECT_EQ(mark.withdraw(), RequestMark::Withdrawal::Withdrawn);
    EXPECT_FALSE(mark.claim()) << "withdrawn before the worker came";

    mark.post();
    const auto old = mark.claim();
    ASSERT_TRUE(old);
    EXPECT_EQ(mark.withdraw(), RequestMark::Withdrawal::InService);
    mark.finish(*old);
    EXPECT_TRUE(mark.isFree());
    EXPECT_EQ(mark.withdraw(), RequestMark::Withdrawal::AlreadyFree);

    mark.post();
    mark.finish(*old); // the old request's end arriving late
    // The stale ticket must not free the newer post, and the next claim gets a new ticket.
    EXPECT_FALSE(mark.isFree());
    const auto next = mark.claim();
    ASSERT_TRUE(next);
    EXPECT_NE(*next, *old);
}

TEST_F(Slots, CloseErrorsAreShownOnTheWaitingThread) {
    channel.state().closeErrors.store(2);
    ui.onEvents = [&](int step) {
        if (step == 5) {
            auto &mark = channel.state().CommandSlot.mark;
            mark.finish(*mark.claim());
        }
    };
    EXPECT_EQ(channel.PostCommandFile(CaptureCommand, 2000, true), 0);
    // Each counted close error becomes one message, shown by the waiting thread during its steps.
    EXPECT_EQ(ui.messages, (std::vector<std::string>{"Close Error", "Close Error"}));
    channel.ShowWorkerMessages();
    // The counter was used up, so a later call shows nothing more.
    EXPECT_EQ(ui.messages.size(), 2u);
}
