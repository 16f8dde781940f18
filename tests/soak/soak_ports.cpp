#include "soak_ports.h"

#include <thread>

namespace r57::testing {

ScaledClock::ScaledClock(int factor)
    : m_factor(factor < 1 ? 1 : factor), m_start(std::chrono::steady_clock::now()),
      m_wallStart(std::time(nullptr)) {
}

ports::Clock::TimePoint ScaledClock::now() const {
    return m_start + (std::chrono::steady_clock::now() - m_start) * m_factor;
}

void ScaledClock::sleepFor(std::chrono::milliseconds duration) {
    std::this_thread::sleep_for(std::chrono::duration_cast<std::chrono::microseconds>(duration) /
                                m_factor);
}

std::time_t ScaledClock::wallSeconds() const {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now() - m_start);
    return m_wallStart + static_cast<std::time_t>(elapsed.count());
}

void SoakUi::script(std::deque<std::string> passwords, int cancelAtPoll) {
    m_passwords = std::move(passwords);
    m_cancelAtPoll = cancelAtPoll;
    m_polls = 0;
    lastMessage.clear();
    onProgress = nullptr;
}

std::optional<std::string> SoakUi::askPassword(const std::function<void()> &) {
    if (m_passwords.empty()) {
        return std::nullopt;
    }
    std::string text = m_passwords.front();
    m_passwords.pop_front();
    return text;
}

void SoakUi::openProgress(ports::ProgressKind, const ports::ProgressView &) {
    dialogMisuse = dialogMisuse || progressOpen;
    progressOpen = true;
}

void SoakUi::updateProgress(const ports::ProgressView &) {
    dialogMisuse = dialogMisuse || !progressOpen;
    if (onProgress) {
        onProgress();
    }
}

} // namespace r57::testing
