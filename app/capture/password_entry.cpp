/*
 * Runs the password loop against the board's status and sends the request that makes the board
 * show its password. Both use the shared working values, and the request shares
 * LastBoardCommandTime with the feed's two-second limit.
 */
#include "password_entry.h"

#include "capture/connection_rules.h"

namespace r57::capture {

bool enterBoardPassword(WorkflowPorts &ports, ports::BoardStatus &status) {
    WorkingValues &v = ports.values;
    for (;;) {
        // The callback handed to the dialog sends the show-password request.
        const auto text = ports.ui.askPassword([&ports] { ShowPasswordRequest(ports); });
        if (!text) {
            return false;
        }
        // A text that breaks the rule counts as 0, which the board refuses.
        v.BoardPassword = passwordFromText(*text).value_or(0);
        ports::BoardStatus answer;
        if (ports.lan.GetBoardStatus(v.BoardAddress, v.BoardPort, v.BoardPassword, answer) == 0) {
            status = answer;
        } else {
            status = {};
        }
        if (!status.wantsPassword()) {
            return true;
        }
        ports.ui.showMessage(ports.texts.MsgPasswordNotFine);
    }
}

void ShowPasswordRequest(WorkflowPorts &ports) {
    WorkingValues &v = ports.values;
    const std::time_t now = ports.clock.wallSeconds();
    // Within two seconds of the last board command nothing is sent. For example, a request at 101
    // after a command at 100 is dropped.
    if (now - v.LastBoardCommandTime < 2) {
        return;
    }
    v.LastBoardCommandTime = now;
    const bool wereEnabled = ports.mainWindow.MainButtonsEnabled();
    ports.mainWindow.EnableMainButtons(false);
    if (ports.lan.GetBoardExistance(v.BoardAddress) != 0) {
        ports.ui.showMessage(ports.texts.MsgSelectedBoardNotFound);
    } else if (ports.lan.MakeBoardShowPassword(v.BoardAddress, v.BoardPort) != 0) {
        ports.ui.showMessage(ports.texts.MsgShowPasswordErr);
    }
    // The buttons go back to the state read before, not to enabled.
    ports.mainWindow.EnableMainButtons(wereEnabled);
}

} // namespace r57::capture
