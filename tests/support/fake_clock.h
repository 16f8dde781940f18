#pragma once
// Virtual time: sleeps advance it at once, each with a little real time so
// that another thread (a worker, a capture thread) gets to run. Wall seconds
// follow it.
#include "ports/clock.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace r57::testing {

class FakeClock final : public ports::Clock {
public:
    explicit FakeClock(std::chrono::microseconds realPerSleep = std::chrono::microseconds(50))
        : m_realPerSleep(realPerSleep) {}

    TimePoint now() const override { return TimePoint(std::chrono::milliseconds(ms())); }
    void sleepFor(std::chrono::milliseconds duration) override {
        m_ms.fetch_add(duration.count(), std::memory_order_acq_rel);
        std::this_thread::sleep_for(m_realPerSleep);
    }
    std::time_t wallSeconds() const override { return 1700000000 + ms() / 1000; }
    long long ms() const { return m_ms.load(std::memory_order_acquire); }

private:
    std::chrono::microseconds m_realPerSleep;
    std::atomic<long long> m_ms{0};
};

} // namespace r57::testing
