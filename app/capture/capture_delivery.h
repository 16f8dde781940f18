#pragma once
// The end of every capture, over the LAN and USB alike: compose the board's
// file with the projector screenshot and carry out the request's tasks.
// GUI thread only.
#include "capture/capture_request.h"
#include "capture/capture_workflow.h"
#include "capture/workflow_ports.h"

#include <filesystem>

namespace r57::capture {

// The strips of a board scan: header and footer heights are the first and
// third page values; the strip view is on when values 1 and 2 (LAN) or 1
// and 3 (USB) are set.
image::BoardLoadOptions boardStrips(const WorkingValues &values, bool usb);

// `boardFile` is the received scan; `strips` follow the board's page values.
// Failures have been shown through the Ui.
CaptureOutcome deliverCapture(WorkflowPorts &ports, const CaptureRequest &request,
                              const std::filesystem::path &boardFile,
                              const image::BoardLoadOptions &strips, image::Raster screenshot,
                              bool usb);

} // namespace r57::capture
