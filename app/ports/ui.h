#pragma once
// What the workflows ask of the user. The Qt dialogs implement it for the
// program, the terminal for r57cli, and tests use a script. Called on the
// GUI thread only.
#include <optional>
#include <string>

namespace r57::ports {

class Ui {
public:
    virtual ~Ui() = default;
    // A message box titled with the confirmation caption.
    virtual void showMessage(const std::string &text) = 0;
    virtual bool askYesNo(const std::string &text) = 0;
    // The text the user typed, or nothing when the entry was cancelled.
    virtual std::optional<std::string> askPassword() = 0;
    // Lets the program stay alive during a wait ("process pending events").
    virtual void processPendingEvents() = 0;
};

} // namespace r57::ports
