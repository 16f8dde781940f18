#pragma once

// A point in steady time after which a wait gives up. Any thread.

#include <algorithm>
#include <chrono>

namespace r57::boardlink {

class Deadline {
public:
    explicit Deadline(int milliseconds)
        : m_end(std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds)) {}

    // Milliseconds left, at most cap, never negative.
    int remaining(int cap) const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            m_end - std::chrono::steady_clock::now());
        return static_cast<int>(std::clamp<long long>(left.count(), 0, cap));
    }
    bool passed() const { return std::chrono::steady_clock::now() >= m_end; }

private:
    std::chrono::steady_clock::time_point m_end;
};

} // namespace r57::boardlink
