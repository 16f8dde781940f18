/*
 * Tests one worker pass on its own and the worker thread that repeats it. The Pass fixture puts
 * requests straight into the ChannelState slots and runs CommunicationPass against a BoardFolder.
 * It then checks the files, the slot marks and the hidden attribute of cmd/, which a pass sets
 * once it has worked, leaving the turn with the board. The Worker tests drive CommunicationThread
 * with a gated clock or a throwing pass, and the last test goes through UsbChannel with the board
 * played from the Ui's event hook.
 */
#include "usb_test_support.h"

#include "usb/communication_pass.h"
#include "usb/communication_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sys/xattr.h>

using r57::testing::BoardFolder;
using r57::testing::FakeClock;
using r57::testing::ScriptUi;
using r57::usb::ChannelState;
using r57::usb::CommunicationPass;
using Bytes = std::vector<std::uint8_t>;

namespace {

class Pass : public ::testing::Test {
protected:
    // Posts only once bytes and length are in place, since a claiming pass reads the slot as soon
    // as it is marked.
    void postCommand(const Bytes &bytes) {
        std::copy(bytes.begin(), bytes.end(), state.CommandSlot.bytes.begin());
        state.CommandSlot.length = static_cast<int>(bytes.size());
        state.CommandSlot.mark.post();
    }
    void requestRead() {
        // Count starts at -1, so a served read shows itself by a count of 0 or more.
        state.ResponseSlot.count = -1;
        state.ResponseSlot.mark.post();
    }
    // Meaningful only after a read was served; it takes the first count bytes of the slot.
    Bytes response() const {
        return Bytes(state.ResponseSlot.bytes.begin(),
                     state.ResponseSlot.bytes.begin() + state.ResponseSlot.count);
    }
    BoardFolder board;
    FakeClock clock{r57::testing::kChannelYield};
    ChannelState state;
    CommunicationPass pass{state, board.roots(), clock};
};

// The four leading bytes that SendBoardCommand writes ahead of its code, followed here by code
// 0x11.
const Bytes Feed{0x01, 0x23, 0x45, 0x67, 0x11};

} // namespace

// A single pass writes the command file and answers the read with the progress file first. It
// deletes progress.bin because result.bin is waiting, then hides cmd/. A second read stays posted
// while hidden, and after un-hiding the next pass returns the result and deletes result.bin.
TEST_F(Pass, CommandAndReadInOnePassThenHidden) {
    board.write("progress.bin", Bytes(45, 7));
    board.write("result.bin", Bytes{0x01, 0x23, 0x45, 0x67, 0});
    postCommand(Feed);
    requestRead();

    pass.run();
    EXPECT_TRUE(state.CommandSlot.mark.isFree());
    EXPECT_TRUE(state.ResponseSlot.mark.isFree());
    EXPECT_EQ(board.read("boardctrl.bin"), Feed);
    EXPECT_EQ(response(), Bytes(45, 7)) << "progress comes first";
    EXPECT_FALSE(board.exists("progress.bin")) << "read progress goes once a result waits";
    EXPECT_TRUE(board.hidden());

    requestRead();
    pass.run();
    EXPECT_FALSE(state.ResponseSlot.mark.isFree()) << "hidden: the board's turn";

    board.setHidden(false);
    pass.run();
    EXPECT_TRUE(state.ResponseSlot.mark.isFree());
    EXPECT_EQ(response(), (Bytes{0x01, 0x23, 0x45, 0x67, 0}));
    EXPECT_FALSE(board.exists("result.bin"));
}

// Progress read with no result waiting is kept, and an empty result.bin gives count 0 and is kept
// too. Un-hiding is needed because the first pass hid cmd/.
TEST_F(Pass, ProgressAloneStaysAndEmptyResultStays) {
    board.write("progress.bin", Bytes(30, 1));
    requestRead();
    pass.run();
    EXPECT_EQ(state.ResponseSlot.count, 30);
    EXPECT_TRUE(board.exists("progress.bin"));

    board.setHidden(false);
    std::filesystem::remove(board.file("progress.bin"));
    board.write("result.bin", Bytes{});
    requestRead();
    pass.run();
    EXPECT_EQ(state.ResponseSlot.count, 0);
    EXPECT_TRUE(board.exists("result.bin"));
}

TEST_F(Pass, VisibleFolderWithNothingWaitingIsHidden) {
    pass.run();
    EXPECT_TRUE(board.hidden());
}

// Each case leaves the command posted: cmd/ hidden, an unreadable attribute, cmd/ renamed away,
// and a drive whose label is not R-57.
TEST_F(Pass, IdlesWithoutDriveFolderOrTurn) {
    postCommand(Feed);
    board.setHidden(true);
    pass.run();
    EXPECT_FALSE(state.CommandSlot.mark.isFree());

    // An attribute that cannot be read leaves the turn with the board.
    ASSERT_EQ(::setxattr(board.cmd().c_str(), "user.DOSATTRIB", "junk", 4, 0), 0);
    pass.run();
    EXPECT_FALSE(state.CommandSlot.mark.isFree());

    board.setHidden(false);
    std::filesystem::rename(board.cmd(), board.root() + "cmd.away");
    pass.run();
    EXPECT_FALSE(state.CommandSlot.mark.isFree());

    std::filesystem::rename(board.root() + "cmd.away", board.cmd());
    // The same folder under the label R-59: this pass finds no board drive and writes no command
    // file.
    auto roots = board.roots();
    roots.simulatedDrives = "R-59=" + board.root();
    CommunicationPass elsewhere(state, roots, clock);
    elsewhere.run();
    EXPECT_FALSE(state.CommandSlot.mark.isFree());
    EXPECT_FALSE(board.exists("boardctrl.bin"));
}

// Only the command's length is overwritten: a 7-byte file of 9s under the 5-byte Feed becomes Feed
// followed by 9, 9. A directory in the file's place makes the write fail, yet the slot is still
// freed and closeErrors stays 0.
TEST_F(Pass, CommandFileKeepsLongerTailAndUnwritableCountsAsServed) {
    board.write("boardctrl.bin", Bytes{9, 9, 9, 9, 9, 9, 9});
    postCommand(Feed);
    pass.run();
    EXPECT_EQ(board.read("boardctrl.bin"), (Bytes{0x01, 0x23, 0x45, 0x67, 0x11, 9, 9}));

    std::filesystem::remove(board.file("boardctrl.bin"));
    std::filesystem::create_directory(board.file("boardctrl.bin"));
    board.setHidden(false);
    postCommand(Feed);
    pass.run();
    EXPECT_TRUE(state.CommandSlot.mark.isFree());
    EXPECT_EQ(state.closeErrors.load(), 0);
}

namespace {

// Holds every sleep of the worker until the test lets it go.
class GatedClock final : public r57::ports::Clock {
public:
    TimePoint now() const override { return {}; }
    // Each sleep counts itself, wakes any waiter, and blocks until open() is called. m_open is
    // never reset, so after open() every sleep returns at once.
    void sleepFor(std::chrono::milliseconds) override {
        std::unique_lock lock(m_mutex);
        ++m_sleeping;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
    }
    std::time_t wallSeconds() const override { return 0; }
    // Blocks until at least count sleeps have begun, counting ones that have already ended.
    void waitUntilSleeping(int count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_sleeping >= count; });
    }
    void open() {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_sleeping = 0;
    bool m_open = false;
};

} // namespace

// The worker is held in its first sleep while another thread asks it to stop. The stop must still
// be blocked after 50 ms, and only once the gate opens does it return, with exactly one pass run.
TEST(Worker, StopDuringASleepReturnsAfterIt) {
    BoardFolder board;
    ChannelState state;
    GatedClock clock;
    r57::usb::CommunicationThread worker(state, board.roots(), clock);
    worker.Start();
    clock.waitUntilSleeping(1);
    EXPECT_TRUE(board.hidden()) << "the first pass ran";

    auto stopped = std::async(std::launch::async, [&] {
        worker.Terminate();
        worker.WaitFor();
    });
    EXPECT_EQ(stopped.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "the stop waits for the sleep to end";
    clock.open();
    stopped.get();
    EXPECT_TRUE(worker.Finished());
    EXPECT_EQ(worker.passes(), 1) << "no pass after termination was asked";
}

// A pass that throws is counted and the worker goes on with the next one.
TEST(Worker, AFailedPassDoesNotEndTheWorker) {
    FakeClock clock{r57::testing::kChannelYield};
    std::atomic<int> runs{0};
    r57::usb::CommunicationThread worker(
        [&runs] {
            // fetch_add returns the old value, so only runs 0 and 1 throw, giving exactly two
            // failed passes.
            if (runs.fetch_add(1) < 2) {
                throw std::runtime_error("drive went away mid-pass");
            }
        },
        clock);
    worker.Start();
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls every millisecond for up to 10 s until five passes have run, proving the worker went
    // on after both failures.
    while (runs.load() < 5 && std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(runs.load(), 5) << "passes go on after the failed ones";
    EXPECT_FALSE(worker.Finished());
    worker.Terminate();
    worker.WaitFor();
    EXPECT_EQ(worker.failedPasses(), 2);
    EXPECT_TRUE(worker.Finished());
}

// Stopping before any start and a second start both return false. With the board un-hiding cmd/ at
// each event step, a command with a 0 time-out is still served, and the 12-byte progress file
// comes back as count 12. After the worker stops, the same command with a 200 ms time-out returns
// 1.
TEST(Worker, StartTwiceStopTwiceAndServeThroughTheChannel) {
    BoardFolder board;
    ScriptUi ui;
    FakeClock clock{r57::testing::kChannelYield};
    std::string ModelText;
    r57::usb::UsbChannel channel({ui, clock, ModelText, board.roots()});
    EXPECT_FALSE(channel.StopCommunicationThread());
    ASSERT_TRUE(channel.StartCommunicationThread());
    EXPECT_FALSE(channel.StartCommunicationThread());
    EXPECT_TRUE(channel.CommunicationThreadExists());

    // The board plays its part from the Ui's event processing: un-hide each step.
    ui.onEvents = [&](int) { board.setHidden(false); };
    board.write("progress.bin", Bytes(12, 0));
    EXPECT_EQ(channel.SendBoardCommand(0x12, 0, true), 0) << "the first worker still serves";
    EXPECT_EQ(board.read("boardctrl.bin"), (Bytes{0x01, 0x23, 0x45, 0x67, 0x12}));
    std::array<std::uint8_t, 256> buffer{};
    int count = 0;
    EXPECT_EQ(channel.FetchResponseFile(buffer, count, 0), 0);
    EXPECT_EQ(count, 12);

    EXPECT_TRUE(channel.StopCommunicationThread());
    EXPECT_FALSE(channel.StopCommunicationThread());
    EXPECT_FALSE(channel.CommunicationThreadExists());
    ui.onEvents = nullptr;
    EXPECT_EQ(channel.SendBoardCommand(0x12, 200, true), 1) << "nothing serves once stopped";
}
