/*
 * Decides whether an outside command may run now and, if so, runs it by clicking the matching main
 * window button from a zero-delay timer. refusal checks, in order, start-up, a running capture or
 * feed, a command already queued, declared other work, an open modal dialog and disabled main
 * buttons. The first of these that applies gives the sentence returned. m_pending is set from
 * request until the timer fires, so a second request in that gap is turned away with the pending
 * text.
 */
#include "shell/program_commands.h"

#include "shell/window_set.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

namespace r57::shell {

namespace {

std::string pendingText(ProgramCommand command) {
    switch (command) {
    case ProgramCommand::Capture:
        return "A capture is about to start";
    case ProgramCommand::Feed:
        return "A feed is about to start";
    case ProgramCommand::ShowSettings:
        return "The settings are about to open";
    case ProgramCommand::Quit:
        return "The program is about to close";
    }
    // Reached only for a value outside the four names of the enum.
    return {};
}

} // namespace

ProgramCommands::ProgramCommands(WindowSet &windows) : m_windows(windows) {
}

std::optional<std::string> ProgramCommands::refusal() const {
    const MainWindow &main = m_windows.formMain;
    if (!main.startedUp())
        return "The program is still starting; try again in a moment";
    switch (m_windows.boardWorkflows.activity()) {
    case BoardWorkflows::Activity::Capturing:
        return "A capture is running";
    case BoardWorkflows::Activity::Feeding:
        return "A feed is running";
    case BoardWorkflows::Activity::Idle:
        break;
    }
    if (m_pending)
        return pendingText(*m_pending);
    if (m_otherWork)
        return m_otherWork;
    // A click would not reach the main window either; queued behind the
    // dialog the command would run at a moment nobody chose.
    if (const QWidget *modal = QApplication::activeModalWidget()) {
        const QString title = modal->windowTitle();
        return title.isEmpty()
                   ? std::string("A dialog of the program is open; close it first")
                   : "The window \"" + title.toStdString() + "\" is open; close it first";
    }
    // A save turns the buttons off while it writes.
    if (!main.MainButtonsEnabled())
        return "The program is busy; try again when it has finished";
    return std::nullopt;
}

std::optional<std::string> ProgramCommands::request(ProgramCommand command) {
    if (std::optional<std::string> why = refusal())
        return why;
    // Makes refusal turn away further commands until the timer runs.
    m_pending = command;
    // A zero delay runs the click after the current event is handled, so the asker's answer goes
    // out first. The timer is tied to this object. The pending mark is cleared before the click,
    // so commands can be taken again once the click starts.
    QTimer::singleShot(0, this, [this, command] {
        m_pending.reset();
        run(command);
    });
    return std::nullopt;
}

void ProgramCommands::run(ProgramCommand command) {
    MainWindow &main = m_windows.formMain;
    switch (command) {
    case ProgramCommand::Capture:
        main.scanButton->click();
        break;
    case ProgramCommand::Feed:
        main.feedButton->click();
        break;
    case ProgramCommand::ShowSettings:
        main.settingsButton->click();
        break;
    case ProgramCommand::Quit:
        main.closeButton->click();
        break;
    }
}

// showNormal restores a minimised window before it is raised together with its marks and given
// focus. No refusal check applies here.
void ProgramCommands::showMainWindow() {
    MainWindow &main = m_windows.formMain;
    main.showNormal();
    main.raiseMainAndMarks();
    main.activateWindow();
}

} // namespace r57::shell
