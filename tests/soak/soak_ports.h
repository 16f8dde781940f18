#pragma once
// The soak run's scripted user.
#include "ports/ui.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace r57::testing {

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

    // Runs at each progress update of the current operation, with the
    // percentage shown.
    std::function<void(int)> onProgress;
    bool progressOpen = false;
    bool dialogMisuse = false; // opened twice, or updated while closed
    std::string lastMessage;

private:
    std::deque<std::string> m_passwords;
    int m_cancelAtPoll = -1;
    int m_polls = 0;
};

} // namespace r57::testing
