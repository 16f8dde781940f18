#pragma once
// Files handed to the desktop's helpers: a private folder to write them
// in, the helpers found on PATH, started detached so that they outlive the
// program, and the sentences about it. GUI thread only; a QCoreApplication
// must exist.
#include <QString>
#include <QStringList>

#include <filesystem>

namespace r57::share {

// The program's private folder for handed-over files: made on first use
// under the system's temporary folder, readable by its user only (0700),
// and removed with everything in it when the application object goes, so
// a mail program can still read an attachment while the program runs.
// Empty, with `error` set when given, when it could not be made.
std::filesystem::path handoffFolder(QString *error = nullptr);

// A desktop helper a file is handed to: `program arguments... FILE`.
struct DesktopTool {
    QString program;       // found on PATH
    QStringList arguments; // before the file
    QString task;          // what it is for, to begin a sentence: "Sending by e-mail"
    QString startedText;   // after a start; %1 is the file's name
};

// xdg-email --attach FILE: a new message in the user's mail program.
DesktopTool mailTool();
// xdg-open FILE: the file in the desktop's default program for its type.
DesktopTool openTool();

// The helper's full path; empty when it is not on PATH.
QString findTool(const DesktopTool &tool);
// "Sending by e-mail needs xdg-email, from the xdg-utils package."
QString missingToolText(const DesktopTool &tool);

struct HandoffResult {
    bool started = false;
    // started: the startedText for a status line; otherwise why not, for a
    // message (the helper missing, or the reason it could not start).
    QString message;
};

// Starts the helper on `file`, detached: nothing waits for it.
HandoffResult handFileTo(const DesktopTool &tool, const std::filesystem::path &file);

} // namespace r57::share
