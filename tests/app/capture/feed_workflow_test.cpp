// The feed through the real workflow and its clock-driven progress.
#include "workflow_fakes.h"

// The board statuses of the tables below.
using enum r57::ports::BoardState;
using enum r57::ports::BoardDetail;

namespace {

using r57::capture::ConnectionMode;
using r57::capture::FeedEnd;
using r57::capture::ConnectionMode::Network;
using r57::capture::ConnectionMode::Usb;
using r57::testing::WorkflowTest;

using Feed = WorkflowTest;

// A board command one second earlier makes the feed ignored without touching the board; one more
// second of virtual time, two in all, lets the same click through.
TEST_F(Feed, SecondClickWithinTwoSecondsIsIgnored) {
    lan.statuses = {
        {Idle, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}, {Idle, NoDetail, 0, 0, 0}};
    values.LastBoardCommandTime = clock.wallSeconds() - 1;
    EXPECT_EQ(feed().end, FeedEnd::Ignored);
    EXPECT_EQ(lan.existenceQueries, 0);
    EXPECT_EQ(lan.feeds, 0);

    clock.sleepFor(std::chrono::seconds(1));
    EXPECT_EQ(feed().end, FeedEnd::Done);
    EXPECT_EQ(lan.feeds, 1);
    // Exactly one progress dialog, of the feed kind.
    EXPECT_EQ(ui.progressKinds,
              std::vector<r57::ports::ProgressKind>{r57::ports::ProgressKind::Feed});
}

// The model name decides between the short and the long feed, and the shown percentage is the
// elapsed share of that feed's length, rounded down to tens.
TEST_F(Feed, DurationFollowsTheModel) {
    struct Case {
        std::string model;
        bool longFeed;
        int percentAfterNineSeconds;
    };
    const std::vector<Case> cases{
        {"R-57S", false, 50}, // 9 * 100 / 16 = 56, down to 50
        {"R-58S-extra", false, 50},
        {"R-57", true, 40}, // 9 * 100 / 19 = 47
        {"", true, 40},     // no name: the long feed
    };
    for (const Case &c : cases) {
        // Resetting the last command time keeps the two-second rule from ignoring this loop's
        // repeated feeds, and restart gives each case a fresh scripted board.
        WorkflowTest::values.LastBoardCommandTime = 0;
        lan.restart();
        ui.views.clear();
        // Busy for 25 seconds of polls, then idle.
        std::vector<r57::ports::BoardStatus> statuses{{Idle, NoDetail, 0, 0, 0}};
        // Fifty busy statuses at 500 ms a poll keep the board working for the 25 seconds checked
        // below.
        statuses.insert(statuses.end(), 50, {Working, NoDetail, 0, 0, 0});
        statuses.push_back({Idle, NoDetail, 0, 0, 0});
        lan.statuses = statuses;
        lan.model = c.model;
        const auto start = clock.wallSeconds();
        EXPECT_EQ(feed().end, FeedEnd::Done) << c.model;
        EXPECT_EQ(values.LongFeed, c.longFeed) << c.model;
        // One view per poll, 500 ms apart, after the 100 ms of settling.
        ASSERT_GT(ui.views.size(), 19u);
        EXPECT_EQ(ui.views[18].percent, c.percentAfterNineSeconds) << c.model;
        // The last view reaches 100 once the board is idle, and Cancel is off by then.
        EXPECT_EQ(ui.views.back().percent, 100) << c.model;
        EXPECT_FALSE(ui.views.back().cancelEnabled);
        EXPECT_GE(clock.wallSeconds() - start, 25);
    }
}

// Cancel pressed at the third poll ends the feed as cancelled and sends the board exactly one
// cancel command.
TEST_F(Feed, CancelIsSentToTheBoard) {
    lan.statuses = {{Idle, NoDetail, 0, 0, 0}, {Working, NoDetail, 0, 0, 0}};
    ui.cancelAtPoll = 3;
    EXPECT_EQ(feed().end, FeedEnd::Cancelled);
    EXPECT_EQ(lan.cancels, 1);
}

// Three cases, two virtual seconds apart so the two-second rule does not ignore them: a busy
// status, a feed answered with 21, and a locked board where "6" is refused and "5" is accepted and
// kept.
TEST_F(Feed, BusyRefusedAndLockedBoards) {
    lan.statuses = {{Busy, NoDetail, 0, 0, 0}};
    EXPECT_EQ(feed().end, FeedEnd::Busy);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgStatusBusy});

    clock.sleepFor(std::chrono::seconds(2));
    lan.restart();
    lan.statuses = {{Idle, NoDetail, 0, 0, 0}};
    lan.feedAck = 21;
    ui.messages.clear();
    EXPECT_EQ(feed().end, FeedEnd::Busy);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgStatusBusy});

    clock.sleepFor(std::chrono::seconds(2));
    lan.restart();
    lan.lockPassword = 5;
    lan.statuses = {{Idle, NoDetail, 0, 0, 0}};
    ui.messages.clear();
    ui.passwords = {"6", "5"};
    EXPECT_EQ(feed().end, FeedEnd::Done);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgPasswordNotFine});
    EXPECT_EQ(values.BoardPassword, 5);
}

// The USB feed sends the single command byte 0x11, then waits at least 500 ms of virtual time.
TEST_F(Feed, UsbFeedWritesTheCommandAndWaitsHalfASecond) {
    EXPECT_EQ(feed(ConnectionMode::Usb).end, FeedEnd::Done);
    EXPECT_EQ(usb.commands, std::vector<std::uint8_t>{0x11});
    EXPECT_GE(clock.ms(), 500);
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(Feed, UsbFeedWithoutADriveWritesNothing) {
    usb.present = false;
    EXPECT_EQ(feed(ConnectionMode::Usb).end, FeedEnd::NoBoard);
    EXPECT_EQ(ui.messages, std::vector<std::string>{texts.MsgNotUsbConnect});
    EXPECT_TRUE(usb.commands.empty());
}

// A channel already busy with a command ends the feed as pending without a message.
TEST_F(Feed, UsbFeedWithAPendingCommandSaysNothing) {
    usb.sendResult = r57::usb::ChannelBusy;
    EXPECT_EQ(feed(ConnectionMode::Usb).end, FeedEnd::Pending);
    EXPECT_TRUE(ui.messages.empty());
}

} // namespace
