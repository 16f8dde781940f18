#include "capture_workflow.h"

namespace r57::capture {

void applyRequest(WorkingValues &values, const CaptureRequest &request) {
    values.ConnectMode = request.ConnectMode;
    values.BoardAddress = request.BoardAddress;
    values.BoardPort = request.BoardPort;
    values.BoardPassword = request.BoardPassword;
    values.MarkColourIndex = request.compose.markColour;
}

CaptureOutcome CaptureWorkflow::run(const CaptureRequest &request) {
    applyRequest(m_ports.values, request);
    m_ports.values.NetworkCapture = false;
    const int mode = m_ports.values.ConnectMode;
    const bool lan =
        mode == ConnectNetwork || (mode == ConnectAutomatic && !lookForBoardDrive(m_ports));
    return lan ? lanCapture(request) : usbCapture(request);
}

} // namespace r57::capture
