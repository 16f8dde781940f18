#include "usb_test_support.h"

#include "usb/channel_state.h"

#include <gtest/gtest.h>

#include <atomic>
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
        if (response.mark.withdraw() != RequestMark::Withdrawal::Withdrawn) {
            while (!response.mark.isFree()) {
                std::this_thread::yield();
            }
            if (response.count == 256) {
                ++answers;
                for (auto b : response.bytes) {
                    if (b != response.bytes[0]) {
                        torn.fetch_add(1);
                    }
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
    (void)answers;
}

// The same through the channel's own waits and its real worker thread, with a
// board that keeps giving the PC its turn.
TEST(SlotStress, ChannelWithRealWorker) {
    r57::testing::BoardFolder board;
    r57::testing::ScriptUi ui;
    r57::testing::FakeClock clock;
    std::string ModelText;
    r57::usb::UsbChannel channel({ui, clock, ModelText, board.roots()});
    std::atomic<bool> done{false};
    std::thread boardThread([&] {
        while (!done.load()) {
            board.setHidden(false);
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    ASSERT_TRUE(channel.StartCommunicationThread());
    int served = 0;
    for (int i = 0; i < 60; ++i) {
        // Short time-outs make withdrawals race with serving.
        const int result =
            channel.SendBoardCommand(static_cast<std::uint8_t>(i), 10 + i % 3 * 10, true);
        EXPECT_TRUE(result == 0 || result == 1) << result;
        served += result == 0;
        std::array<std::uint8_t, 256> buffer{};
        int count = -1;
        const int fetched = channel.FetchResponseFile(buffer, count, 20);
        EXPECT_TRUE(fetched == 0 || fetched == 1);
        EXPECT_GE(count, 0);
    }
    EXPECT_TRUE(channel.StopCommunicationThread());
    done.store(true);
    boardThread.join();
    (void)served;
}
