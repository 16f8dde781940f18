/*
 * A scripted Ui: passwords come from a queue, and the progress calls only set flags that a test
 * reads afterwards.
 */
#include "soak_ports.h"

namespace r57::testing {

// Resets the poll count and onProgress so one operation's script does not carry into the next.
// dialogMisuse and progressOpen are kept.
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
    // Once set, the flag stays true for the rest of the run.
    dialogMisuse = dialogMisuse || progressOpen;
    progressOpen = true;
}

void SoakUi::updateProgress(const ports::ProgressView &view) {
    dialogMisuse = dialogMisuse || !progressOpen;
    if (onProgress) {
        onProgress(view.percent);
    }
}

} // namespace r57::testing
