/*
 * Forwards the Clock port to the standard library: the steady clock for intervals, a real sleep,
 * and time() for wall seconds.
 */
#include "clock.h"

#include <thread>

namespace r57::ports {

Clock::TimePoint SystemClock::now() const {
    return std::chrono::steady_clock::now();
}

void SystemClock::sleepFor(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(duration);
}

std::time_t SystemClock::wallSeconds() const {
    return std::time(nullptr);
}

} // namespace r57::ports
