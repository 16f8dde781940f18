#pragma once
// The capture button: choose the connection, make the board scan over the
// LAN or USB with the progress dialog, compose its image with the projector
// screenshot and carry out the request's tasks. Every way out attaches the main
// buttons again, starts keepVisibleTimer, clears AutoPlayBlocked, and leaves no
// capture thread or USB worker running. GUI thread only.
#include "capture/capture_request.h"
#include "capture/workflow_ports.h"
#include "output/save_composed_scan.h"

#include <string>

namespace r57::capture {

// How a capture ended; the messages have been shown through the Ui.
enum class CaptureEnd {
    Composed,          // the output took the image
    BadAddress,        // MsgIPNotFine
    BadPort,           // MsgPortNotFine
    NoBoard,           // no board answers, or no board drive
    Declined,          // the screenshot was declined or failed
    PasswordCancelled, // the password entry was cancelled
    Refused,           // the board refused the command or reported a failure
    Busy,              // the board is busy
    Cancelled,         // the user cancelled the progress
    BoardLost,         // the board stopped answering, or its drive went away
    Stalled,           // no progress for more than 30 seconds
    NoImage,           // the image did not arrive complete
    OpenFailed,        // the scan did not compose (code holds the result)
    SaveFailed,        // the scan or the composition could not be written
};

struct CaptureOutcome {
    CaptureEnd end = CaptureEnd::Composed;
    bool usb = false;
    int code = 0; // the composition's result (ComposedScan::code)
    // What lay behind a failure, in words (a full disk, the channel's code),
    // shown after the message; empty when the message says it all.
    std::string reason;
    // The save task's report, and whether the board's scan was kept.
    output::SaveReport saved{};
    bool keptScan = false;
    // The album task: the page's number (0: not added) or why it failed.
    int albumPage = 0;
    std::string albumError{};
    // The automatic save: the file written, or why it was not.
    std::filesystem::path autoSaved{};
    std::string autoSaveError{};
    // The copy task: done, or why not.
    bool copied = false;
    std::string copyError{};
    // The text recognition: why it gave no words (a missing language), empty when it did or
    // did not run.
    std::string recognitionError{};
};

class CaptureWorkflow {
public:
    explicit CaptureWorkflow(WorkflowPorts ports) : m_ports(std::move(ports)) {}

    // scanButtonClick.
    CaptureOutcome run(const CaptureRequest &request);

private:
    CaptureOutcome lanCapture(const CaptureRequest &request);
    CaptureOutcome usbCapture(const CaptureRequest &request);

    WorkflowPorts m_ports;
};

// Copies the request's connection, when it names one, into the working values.
void applyRequest(WorkingValues &values, const CaptureRequest &request);

} // namespace r57::capture
