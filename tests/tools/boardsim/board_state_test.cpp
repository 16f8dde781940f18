// The simulated board's behaviour as the PC sees it through replies.
#include "board_state.h"

#include <gtest/gtest.h>

namespace {

using namespace r57::boardsim;

// Requests status (code 8) with the given password and decodes it as statusReply packs it. The low
// two bits of byte 15 are the state, the next four the detail, and byte 16 is the progress; for
// example 0x06 reads as state 2, detail 1.
BoardStatus statusOf(BoardState &board, std::uint8_t password = 0) {
    const CommandOutcome outcome = board.handle({8, password});
    EXPECT_TRUE(outcome.reply.has_value());
    const BoardReply &r = *outcome.reply;
    return {r[15] & 3, (r[15] >> 2) & 15, r[16]};
}

// A missing reply reads as 0, which matches neither kAckAccepted nor kAckRefused, so silence fails
// any ack expectation.
std::uint8_t ackOf(const CommandOutcome &outcome) {
    return outcome.reply ? (*outcome.reply)[14] : 0;
}

TEST(BoardState, PasswordLocksEveryJobUntilItsByteArrives) {
    BoardBehaviour behaviour;
    behaviour.password = 42;
    BoardState board(behaviour);
    // A wrong password byte shows state 2 detail 1, and jobs carrying it are refused.
    const BoardStatus locked = statusOf(board, 7);
    EXPECT_EQ(locked.state, 2);
    EXPECT_EQ(locked.detail, 1);
    EXPECT_EQ(ackOf(board.handle({6, 7})), kAckRefused);
    EXPECT_EQ(ackOf(board.handle({3, 0})), kAckRefused);
    // Once the right byte arrives the status is idle and a capture is accepted with a ticket.
    EXPECT_EQ(statusOf(board, 42).state, 0);
    const CommandOutcome capture = board.handle({6, 42});
    EXPECT_EQ(ackOf(capture), kAckAccepted);
    EXPECT_TRUE(capture.capture.has_value());
}

TEST(BoardState, OneJobAtATimeAndCancelEndsIt) {
    BoardBehaviour behaviour;
    // Sixty seconds keeps the capture running for the whole test, so the state stays 1.
    behaviour.captureSeconds = 60;
    BoardState board(behaviour);
    const CommandOutcome first = board.handle({6, 0});
    ASSERT_TRUE(first.capture);
    EXPECT_EQ(statusOf(board).state, 1);
    // While a job runs, a second capture and command 3 are both refused.
    EXPECT_EQ(ackOf(board.handle({6, 0})), kAckRefused);
    EXPECT_EQ(ackOf(board.handle({3, 0})), kAckRefused);
    EXPECT_TRUE(board.current(*first.capture));

    // Command 4 is accepted and ends the job: status returns to 0 and the ticket stops being
    // current.
    EXPECT_EQ(ackOf(board.handle({4, 0})), kAckAccepted);
    EXPECT_EQ(statusOf(board).state, 0);
    EXPECT_FALSE(board.current(*first.capture));
    EXPECT_FALSE(board.waitScanned(*first.capture)); // returns at once for a stale ticket
}

TEST(BoardState, FaultOptionsShowInTheReplies) {
    BoardBehaviour busy;
    busy.busy = true;
    BoardState busyBoard(busy);
    EXPECT_EQ(statusOf(busyBoard).state, 3);
    EXPECT_EQ(ackOf(busyBoard.handle({6, 0})), kAckRefused);

    BoardBehaviour refusing;
    // Any captureAck other than 6 comes back verbatim and starts no capture.
    refusing.captureAck = 21;
    BoardState refusingBoard(refusing);
    const CommandOutcome refused = refusingBoard.handle({6, 0});
    EXPECT_EQ(ackOf(refused), 21);
    EXPECT_FALSE(refused.capture);

    BoardBehaviour failing;
    failing.failCapture = true;
    // Zero capture time lets waitScanned return without delay; the failure then shows as state 2
    // detail 2.
    failing.captureSeconds = 0;
    BoardState failingBoard(failing);
    const CommandOutcome capture = failingBoard.handle({6, 0});
    ASSERT_TRUE(capture.capture);
    EXPECT_FALSE(failingBoard.waitScanned(*capture.capture));
    const BoardStatus failed = statusOf(failingBoard);
    EXPECT_EQ(failed.state, 2);
    EXPECT_EQ(failed.detail, 2);

    BoardBehaviour silent;
    // Two commands are answered, the third gets no reply, and the board reports itself as no
    // longer answering.
    silent.silentAfter = 2;
    BoardState silentBoard(silent);
    EXPECT_TRUE(silentBoard.handle({7, 0}).reply);
    EXPECT_TRUE(silentBoard.handle({7, 0}).reply);
    EXPECT_FALSE(silentBoard.handle({7, 0}).reply);
    EXPECT_FALSE(silentBoard.answering());
}

TEST(BoardState, CaptureProgressRisesThenTheTransferFinishesIt) {
    BoardBehaviour behaviour;
    behaviour.captureSeconds = 0;
    BoardState board(behaviour);
    const CommandOutcome capture = board.handle({6, 0});
    ASSERT_TRUE(capture.capture);
    // With zero capture time scanning ends at once. After half the image is marked transferred,
    // the state is still 1 with progress at least 80, and finishCapture with true brings it back
    // to 0.
    ASSERT_TRUE(board.waitScanned(*capture.capture));
    board.setTransferred(*capture.capture, 0.5);
    const BoardStatus sending = statusOf(board);
    EXPECT_EQ(sending.state, 1);
    EXPECT_GE(sending.progress, 80);
    board.finishCapture(*capture.capture, true);
    EXPECT_EQ(statusOf(board).state, 0);
}

} // namespace
