#pragma once
// The workflows' Ui on a terminal: messages on stderr, the password typed
// at a prompt, progress as a bar (or plain lines), Ctrl-C as Cancel.
// Main thread only; construct it before the workflow runs.
#include "config/ini_settings.h"
#include "platform/system/interrupt.h"
#include "ports/ui.h"
#include "progress_bar.h"

#include <memory>

namespace r57::cli {

class TerminalUi final : public ports::Ui {
public:
    explicit TerminalUi(const config::IniSettings &texts) : m_texts(texts) {}

    void showMessage(const std::string &text) override;
    bool askYesNo(const std::string &text) override;
    // Without a terminal to ask on the entry counts as cancelled.
    std::optional<std::string> askPassword(const std::function<void()> &showPassword) override;
    void processPendingEvents() override {}
    // Ctrl-C or SIGTERM stops the whole command, at whatever wait it is.
    bool stopRequested() const override { return m_interrupt.requested(); }
    void openProgress(ports::ProgressKind kind, const ports::ProgressView &view) override;
    void updateProgress(const ports::ProgressView &view) override;
    bool takeCancelRequest() override;
    void closeProgress() override;

    // Ctrl-C or SIGTERM came during the command.
    bool interrupted() const { return m_interrupt.requested(); }
    int messagesShown() const { return m_messages; }

private:
    const config::IniSettings &m_texts;
    platform::Interrupt m_interrupt;
    bool m_cancelTaken = false;
    int m_messages = 0;
    std::unique_ptr<ProgressBar> m_bar;
    // A closed progress whose plain 0 % line waits: a message drops it.
    std::unique_ptr<ProgressBar> m_closed;
};

} // namespace r57::cli
