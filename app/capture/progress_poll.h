#pragma once
// The progress dialogs' polls, driven through the Ui port: one poll every
// poll interval (500 ms) until the board has finished, the user cancels, the
// board is lost or fails, or the percentage has not risen for more than 30
// stall ticks (seconds); both come from values.timings. GUI thread only.
#include "capture/workflow_ports.h"

#include <functional>
#include <string>

namespace r57::capture {

// Results the dialogs close with.
inline constexpr int ProgressDone = 1;
inline constexpr int ProgressEnded = -1;
inline constexpr int ProgressStalled = -2;

// Why a dialog closed; the result alone does not tell a cancel from a loss.
enum class ProgressEnd { BoardDone, Cancelled, BoardLost, BoardFailed, DriveMissing, Stalled };

struct ProgressOutcome {
    int result = ProgressDone;
    ProgressEnd end = ProgressEnd::BoardDone;
    // USB: the board was told to cancel, so its result answers our cancel.
    bool cancelSent = false;
};

// "<scanning or transfer text> <percent>% <completed text>".
std::string captureProgressTitle(const config::TextCatalogue &texts, int percent);

// The capture dialog; polls the LAN when values.NetworkCapture is true,
// else the board's drive. A USB cancel writes the cancel command at once.
ProgressOutcome runCaptureProgress(WorkflowPorts &ports);

enum class ReceptionEnd { Finished, TimedOut, Cancelled };

// LAN capture, once the board has finished: the dialog stays at 100 % with
// Cancel on while the image arrives. begun() must hold within
// imageAppearLimit and finished() within receptionLimit after it.
ReceptionEnd waitForReception(WorkflowPorts &ports, const std::function<bool()> &begun,
                              const std::function<bool()> &finished);

// The feed dialog (LAN only): the percentage runs by the clock over
// values.LongFeed's 19 or 16 seconds; a cancel is sent to the board.
ProgressOutcome runFeedProgress(WorkflowPorts &ports);

} // namespace r57::capture
