#pragma once
// What the workflows ask of the user. The Qt dialogs implement it for the
// program, the terminal for r57cli, and tests use a script. Called on the
// GUI thread only.
#include <functional>
#include <optional>
#include <string>

namespace r57::ports {

// Which progress dialog a workflow drives: the capture's or the feed's.
enum class ProgressKind { Capture, Feed };

// What a progress dialog shows after a poll.
struct ProgressView {
    std::string title;
    int percent = 0; // 0 to 100
    bool cancelEnabled = true;

    bool operator==(const ProgressView &) const = default;
};

class Ui {
public:
    virtual ~Ui() = default;
    // A message box titled with the confirmation caption.
    virtual void showMessage(const std::string &text) = 0;
    virtual bool askYesNo(const std::string &text) = 0;
    // The text the user typed, or nothing when the entry was cancelled.
    // showPassword runs the show-password request when the user asks for it
    // while the entry is open.
    virtual std::optional<std::string> askPassword(const std::function<void()> &showPassword) = 0;
    // Lets the program stay alive during a wait ("process pending events").
    virtual void processPendingEvents() = 0;
    // The whole command is to stop (a terminal's interrupt): every wait of
    // a workflow ends at its next step, even where a dialog's Cancel is off.
    // Stays true once raised. The program's windows never raise it.
    virtual bool stopRequested() const { return false; }

    // Modal progress with cancel. The workflow owns the loop: it opens the
    // dialog, updates it after each poll, asks whether Cancel was pressed,
    // and closes it. While it is open the user can do nothing else.
    virtual void openProgress(ProgressKind kind, const ProgressView &view) = 0;
    virtual void updateProgress(const ProgressView &view) = 0;
    // True once per press of Cancel since the last call.
    virtual bool takeCancelRequest() = 0;
    virtual void closeProgress() = 0;
};

} // namespace r57::ports
