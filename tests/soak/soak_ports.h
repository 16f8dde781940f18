#pragma once
// The soak run's own ports: a clock that runs the workflows' waits faster
// than the wall but still in real time, and a scripted user.
#include "ports/clock.h"
#include "ports/ui.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace r57::testing {

// Real time, compressed by a whole factor: sleeps last 1/factor of what is
// asked and now() moves factor times faster, so every wait, poll interval
// and limit of the workflows keeps its proportion while the board library,
// the sockets and the threads run at their own real pace. Factor 1 is the
// system clock.
class ScaledClock final : public ports::Clock {
public:
    explicit ScaledClock(int factor);
    TimePoint now() const override;
    void sleepFor(std::chrono::milliseconds duration) override;
    std::time_t wallSeconds() const override;

private:
    int m_factor;
    TimePoint m_start;
    std::time_t m_wallStart;
};

// The user: answers the password entries from a list (nothing left: the
// entry is cancelled), presses Cancel at a given poll of a progress dialog,
// and checks that the dialogs open and close in pairs.
class SoakUi final : public ports::Ui {
public:
    // Before each operation.
    void script(std::deque<std::string> passwords, int cancelAtPoll);

    void showMessage(const std::string &text) override { lastMessage = text; }
    bool askYesNo(const std::string &) override { return false; }
    std::optional<std::string> askPassword(const std::function<void()> &showPassword) override;
    void processPendingEvents() override {}
    void openProgress(ports::ProgressKind kind, const ports::ProgressView &view) override;
    void updateProgress(const ports::ProgressView &view) override;
    bool takeCancelRequest() override { return ++m_polls == m_cancelAtPoll; }
    void closeProgress() override { progressOpen = false; }

    // Runs at each progress update of the current operation.
    std::function<void()> onProgress;
    bool progressOpen = false;
    bool dialogMisuse = false; // opened twice, or updated while closed
    std::string lastMessage;

private:
    std::deque<std::string> m_passwords;
    int m_cancelAtPoll = -1;
    int m_polls = 0;
};

} // namespace r57::testing
