#include "usb_test_support.h"

#include "usb/channel_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <thread>

using r57::usb::ChannelState;
using r57::usb::ClaimedRequest;
using r57::usb::RequestMark;

// The GUI thread posts and withdraws while a worker serves, as fast as both
// can. A request is either withdrawn or served, never both; served bytes are
// those posted; an answer is read only once complete.
TEST(SlotStress, PostWithdrawAndServeFromTwoThreads) {
    constexpr int Requests = 4000;
    ChannelState state;
    std::atomic<bool> done{false};
    std::vector<int> served; // worker only until joined
    std::atomic<int> torn{0};

    std::thread worker([&] {
        while (!done.load(std::memory_order_acquire)) {
            if (auto ticket = state.CommandSlot.mark.claim()) {
                ClaimedRequest claim(state.CommandSlot.mark, *ticket);
                const auto &slot = state.CommandSlot;
                const int id = slot.bytes[0] | slot.bytes[1] << 8;
                for (int i = 2; i < slot.length; ++i) {
                    if (slot.bytes[static_cast<std::size_t>(i)] != slot.bytes[0]) {
                        torn.fetch_add(1);
                    }
                }
                served.push_back(id);
            }
            if (auto ticket = state.ResponseSlot.mark.claim()) {
                ClaimedRequest claim(state.ResponseSlot.mark, *ticket);
                auto &slot = state.ResponseSlot;
                const auto value = static_cast<std::uint8_t>(*ticket >> 2);
                slot.bytes.fill(value);
                slot.count = 256;
            }
            std::this_thread::yield();
        }
    });

    std::set<int> withdrawn;
    int answers = 0;
    int answersWithdrawn = 0;
    for (int id = 0; id < Requests; ++id) {
        auto &command = state.CommandSlot;
        while (!command.mark.isFree()) {
            std::this_thread::yield();
        }
        command.bytes.fill(static_cast<std::uint8_t>(id & 0xFF));
        command.bytes[1] = static_cast<std::uint8_t>(id >> 8);
        command.length = 64;
        command.mark.post();

        auto &response = state.ResponseSlot;
        if (response.mark.isFree()) {
            response.count = 0;
            response.mark.post();
        }
        for (int spin = 0; spin < id % 7; ++spin) {
            std::this_thread::yield();
        }
        if (command.mark.withdraw() == RequestMark::Withdrawal::Withdrawn) {
            withdrawn.insert(id);
        }
        if (response.mark.withdraw() == RequestMark::Withdrawal::Withdrawn) {
            ++answersWithdrawn;
        } else {
            while (!response.mark.isFree()) {
                std::this_thread::yield();
            }
            // Not withdrawn means served: the answer must be complete.
            EXPECT_EQ(response.count, 256) << "request " << id;
            ++answers;
            for (auto b : response.bytes) {
                if (b != response.bytes[0]) {
                    torn.fetch_add(1);
                }
            }
        }
    }
    while (!state.CommandSlot.mark.isFree()) {
        std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
    worker.join();

    EXPECT_EQ(torn.load(), 0);
    for (int id : served) {
        EXPECT_EQ(withdrawn.count(id & 0xFFFF), 0u)
            << "request " << id << " served after withdrawal";
    }
    EXPECT_EQ(served.size() + withdrawn.size(), static_cast<std::size_t>(Requests));
    std::set<int> unique(served.begin(), served.end());
    EXPECT_EQ(unique.size(), served.size()) << "a request served twice";
    EXPECT_EQ(answers + answersWithdrawn, Requests);
    EXPECT_GT(answers, 0) << "no read request was served under the load";
}

// The channel's clock with the board's hand in it: in the worker's pause
// after each pass the board takes the command file it was given and hands
// the turn back, so every file the worker wrote is read before the next
// pass could write another.
class BoardPacedClock final : public r57::ports::Clock {
public:
    explicit BoardPacedClock(std::function<void()> boardTurn)
        : m_gui(std::this_thread::get_id()), m_boardTurn(std::move(boardTurn)) {}
    TimePoint now() const override { return m_clock.now(); }
    void sleepFor(std::chrono::milliseconds duration) override {
        if (std::this_thread::get_id() != m_gui) {
            m_boardTurn();
        }
        m_clock.sleepFor(duration);
    }
    std::time_t wallSeconds() const override { return m_clock.wallSeconds(); }

private:
    std::thread::id m_gui;
    std::function<void()> m_boardTurn;
    r57::testing::FakeClock m_clock{r57::testing::kChannelYield};
};

// The same through the channel's own waits and its real worker thread: each
// command reaches the board exactly once, with its own code, or is withdrawn.
TEST(SlotStress, ChannelWithRealWorker) {
    constexpr int Commands = 100;
    r57::testing::BoardFolder board;
    r57::testing::ScriptUi ui;
    std::vector<int> seen; // the worker's thread only, until it is stopped
    BoardPacedClock clock([&] {
        if (const auto bytes = board.read(r57::usb::CommandFileName)) {
            const bool wellFormed =
                bytes->size() == 5 && std::equal(r57::usb::BoardFileMagic.begin(),
                                                 r57::usb::BoardFileMagic.end(), bytes->begin());
            seen.push_back(wellFormed ? (*bytes)[4] : -1);
            std::error_code ec;
            std::filesystem::remove(board.file(r57::usb::CommandFileName), ec);
        }
        board.setHidden(false);
    });
    std::string ModelText;
    r57::usb::UsbChannel channel({ui, clock, ModelText, board.roots()});
    ASSERT_TRUE(channel.StartCommunicationThread());
    std::vector<int> results;
    for (int i = 0; i < Commands; ++i) {
        // Short time-outs make withdrawals race with serving.
        results.push_back(
            channel.SendBoardCommand(static_cast<std::uint8_t>(i), 10 + i % 3 * 10, true));
        std::array<std::uint8_t, 256> buffer{};
        int count = -1;
        const int fetched = channel.FetchResponseFile(buffer, count, 20);
        EXPECT_TRUE(fetched == 0 || fetched == 1);
        EXPECT_EQ(count, 0) << "the board wrote no response";
    }
    ASSERT_TRUE(channel.StopCommunicationThread());

    std::map<int, int> times;
    for (int code : seen) {
        ++times[code];
    }
    for (const auto &[code, n] : times) {
        // -1 stands for a file that is not one whole command.
        EXPECT_TRUE(code >= 0 && code < Commands) << "the board saw " << code;
    }
    int served = 0;
    for (int i = 0; i < Commands; ++i) {
        SCOPED_TRACE("command " + std::to_string(i));
        const int result = results[static_cast<std::size_t>(i)];
        ASSERT_TRUE(result == r57::usb::ChannelServed || result == r57::usb::ChannelTimeout)
            << result;
        const int expected = result == r57::usb::ChannelServed ? 1 : 0;
        EXPECT_EQ(times[i], expected) << "served " << (result == r57::usb::ChannelServed)
                                      << ", seen by the board " << times[i] << " times";
        served += expected;
    }
    EXPECT_GT(served, 0) << "no command was served under the load";
}
