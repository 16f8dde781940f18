#pragma once
// The feed button: scroll the board's sheet. Over the LAN with the feed
// progress dialog (at most one feed per two seconds), over USB by the feed
// command file and half a second's wait. Every way out attaches the main
// buttons, starts keepVisibleTimer and clears AutoPlayBlocked. GUI thread only.
#include "capture/capture_request.h"
#include "capture/workflow_ports.h"

namespace r57::capture {

enum class FeedEnd {
    Done,    // LAN: the dialog saw the board idle; USB: the command was written
    Ignored, // within two seconds of the last board command
    BadAddress,
    BadPort,
    NoBoard, // no board answers, or no board drive (or the file was not written)
    PasswordCancelled,
    Busy,    // busy or refused
    Pending, // USB: an earlier command is still waiting
    Failed,  // the board reported a failure
    Cancelled,
    BoardLost,
    Stalled,
};

struct FeedOutcome {
    FeedEnd end = FeedEnd::Done;
    bool usb = false;
};

class FeedWorkflow {
public:
    explicit FeedWorkflow(WorkflowPorts ports) : m_ports(std::move(ports)) {}

    // feedButtonClick; the request's screenshot and output are not used.
    FeedOutcome run(const CaptureRequest &request);

private:
    FeedOutcome lanFeed();
    FeedOutcome usbFeed();

    WorkflowPorts m_ports;
};

} // namespace r57::capture
