/*
 * Copies a request's connection into the working values and runs the capture over the LAN or USB.
 */
#include "capture_workflow.h"

namespace r57::capture {

void applyRequest(WorkingValues &values, const CaptureRequest &request) {
    if (!request.connection) {
        return;
    }
    const BoardConnection &c = *request.connection;
    values.ConnectMode = c.ConnectMode;
    values.BoardAddress = c.BoardAddress;
    values.BoardPort = c.BoardPort;
    values.BoardPassword = c.BoardPassword;
}

CaptureOutcome CaptureWorkflow::run(const CaptureRequest &request) {
    applyRequest(m_ports.values, request);
    // Cleared on every run, before either path starts.
    m_ports.values.NetworkCapture = false;
    const ConnectionMode mode = m_ports.values.ConnectMode;
    // Automatic mode uses the LAN only when no board drive is found. Usb mode and any unnamed mode
    // number go to USB.
    const bool lan = mode == ConnectionMode::Network ||
                     (mode == ConnectionMode::Automatic && !lookForBoardDrive(m_ports));
    return lan ? lanCapture(request) : usbCapture(request);
}

} // namespace r57::capture
