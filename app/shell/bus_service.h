#pragma once
// The running program on the session bus: its application id as the bus
// name and the interface, at the object path made of the id. Capture(),
// Feed(), ShowSettings() and Quit() do what the main window's buttons do
// (through ProgramCommands) and answer at once; one that cannot be taken
// now fails with <id>.Error.Busy and the reason. Every capture's end,
// whatever started it, is told by CaptureFinished(s) or CaptureFailed(s)
// (see capture_report.h for the text). GUI thread only; the commands
// outlive the service.
#include "shell/board_workflows.h"
#include "shell/program_commands.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>

namespace r57::shell {

class BusService : public QObject, protected QDBusContext {
    Q_OBJECT
    // The build gives the application id (cmake/InstallDirs.cmake).
    Q_CLASSINFO("D-Bus Interface", R57_APP_ID)

public:
    explicit BusService(ProgramCommands &commands);

    static QString serviceName();
    static QString objectPath();

    // Registers the object, then takes the name; on failure, false and why
    // in `error`.
    bool publish(QDBusConnection bus, QString &error);

    // Sends the signal for a capture's end.
    void captureEnded(const CaptureEnding &ending);

    // For a start by the bus while the program runs but has not taken its
    // name yet (it is still starting): the bus hands the call over once the
    // name is taken, provided the start it made has not ended by then. True
    // once the name is taken; false after `limitMs` or without a bus.
    static bool awaitRunningProgram(int limitMs);

public Q_SLOTS:
    void Capture();
    void Feed();
    void ShowSettings();
    void Quit();

Q_SIGNALS:
    void CaptureFinished(const QString &reference);
    void CaptureFailed(const QString &message);

private:
    void ask(ProgramCommand command);

    ProgramCommands &m_commands;
};

} // namespace r57::shell
