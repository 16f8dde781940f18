#pragma once
// Commands from outside the main window (a second start, the session bus,
// the tray icon) run through the main window's own buttons, so that they do
// exactly what a click does. One is taken only when a click would be: not
// while the program starts, while a capture or feed runs, or while a modal
// dialog waits for the user; then it is turned away with the reason rather
// than kept for later. A command taken runs once the event loop gets to
// it, so the asker has its answer first. GUI thread only; the windows
// outlive this.
#include "shell/program_command.h"

#include <QObject>

#include <optional>
#include <string>

namespace r57::shell {

class WindowSet;

class ProgramCommands : public QObject {
public:
    explicit ProgramCommands(WindowSet &windows);

    // Nothing when taken; otherwise why not, as a sentence for the user.
    std::optional<std::string> request(ProgramCommand command);
    // Why a command would be turned away now; nothing when it would be taken.
    std::optional<std::string> refusal() const;

    // The main window in front again (nothing is turned away for that).
    void showMainWindow();

    // Work that runs outside the buttons and waits on the event loop (a
    // scan handed over by a second start): commands are turned away with
    // `why` until it is cleared with nothing.
    void setOtherWork(std::optional<std::string> why) { m_otherWork = std::move(why); }

private:
    void run(ProgramCommand command);

    WindowSet &m_windows;
    std::optional<ProgramCommand> m_pending;
    std::optional<std::string> m_otherWork;
};

} // namespace r57::shell
