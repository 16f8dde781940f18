#pragma once
// The board's password: the entry loop the capture and the feed run when the
// board wants its password, and the request that makes the board show it.
// GUI thread only.
#include "capture/workflow_ports.h"

namespace r57::capture {

// Asks for the password until the board takes it (status then holds the
// board's answer to it and BoardPassword the accepted value) or the user
// cancels (false, no message; BoardPassword keeps the last entry).
bool enterBoardPassword(WorkflowPorts &ports, ports::BoardStatus &status);

// Makes the board show its own password, at most once per two seconds
// (shared with the feed). The main buttons stay as they were.
void ShowPasswordRequest(WorkflowPorts &ports);

} // namespace r57::capture
