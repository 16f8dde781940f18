/*
 * Runs the terminal Ui, with prompts read at the terminal, progress drawn through ProgressBar and
 * cancellation taken from the interrupt flag. A closed bar that still holds a line is parked in
 * m_closed. The next message finishes it and drops what it had pending, and the next progress
 * discards it.
 */
#include "terminal_ui.h"

#include "platform/system/terminal.h"

#include <cstdio>

namespace r57::cli {

void TerminalUi::showMessage(const std::string &text) {
    for (ProgressBar *bar : {m_bar.get(), m_closed.get()}) {
        if (bar != nullptr) {
            bar->dropPending();
            bar->finish();
        }
    }
    m_closed.reset();
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    // Counted for messagesShown.
    ++m_messages;
}

bool TerminalUi::askYesNo(const std::string &text) {
    if (!platform::stdinIsTerminal()) {
        return false;
    }
    const auto answer = platform::readLine(text + " [y/N] ");
    // Only y or Y is a yes; end of input or any other answer is no.
    return answer && (*answer == "y" || *answer == "Y");
}

std::optional<std::string> TerminalUi::askPassword(const std::function<void()> &showPassword) {
    if (!platform::stdinIsTerminal()) {
        std::fprintf(stderr, "%s\n(the board is locked; give its password with --password)\n",
                     m_texts.MsgPasswordNotFine.c_str());
        return std::nullopt;
    }
    for (;;) {
        auto line = platform::readLine(m_texts.LabelPasswordinput + ": ");
        // End of input, an empty line or an interrupt all cancel the entry.
        if (!line || line->empty() || m_interrupt.requested()) {
            return std::nullopt;
        }
        // "show" asks the board to show its password on its own display.
        if (*line != "show") {
            return line;
        }
        // After the board shows its password, the prompt is asked again.
        showPassword();
    }
}

void TerminalUi::openProgress(ports::ProgressKind, const ports::ProgressView &view) {
    // A new progress discards any parked closed bar.
    m_closed.reset();
    m_bar =
        std::make_unique<ProgressBar>(platform::stderrIsTerminal(), platform::terminalColumns());
    m_bar->show(view.percent, view.title);
}

void TerminalUi::updateProgress(const ports::ProgressView &view) {
    if (m_bar) {
        m_bar->show(view.percent, view.title);
    }
}

bool TerminalUi::takeCancelRequest() {
    // An interrupt is reported as a cancel only once, while stopRequested keeps reporting it.
    if (m_interrupt.requested() && !m_cancelTaken) {
        m_cancelTaken = true;
        return true;
    }
    return false;
}

void TerminalUi::closeProgress() {
    if (m_bar && m_bar->holdsLine()) {
        m_bar->finish();
        m_closed = std::move(m_bar);
    }
    // A bar that holds no line is simply dropped.
    m_bar.reset();
}

} // namespace r57::cli
