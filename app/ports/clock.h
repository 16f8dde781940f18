#pragma once
// Time as the workflows see it. Injected so that tests can run a 30-second
// stall in microseconds. Any thread may call a Clock; implementations must
// be safe for that.
#include <chrono>
#include <ctime>

namespace r57::ports {

class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    virtual void sleepFor(std::chrono::milliseconds duration) = 0;
    // Wall-clock seconds since 1970, for time stamps and generated names.
    virtual std::time_t wallSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    void sleepFor(std::chrono::milliseconds duration) override;
    std::time_t wallSeconds() const override;
};

} // namespace r57::ports
