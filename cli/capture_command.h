#pragma once
// r57cli capture: the capture workflow from a terminal. The board's image is
// composed with the projector screenshot and written to -o (type by
// extension); --raw also keeps the board's own scan. Main thread.
#include "capture/capture_workflow.h"
#include "workflow_session.h"

#include <string>

namespace r57::cli {

struct CaptureOptions {
    ConnectionOptions connection;
    std::string screenshot;
    int monitor = 0; // grabbed without a screenshot file
    int markColour = 0;
    bool wide = false;
    std::string output;
    std::string raw;
};

void addCaptureOptions(CLI::App &command, CaptureOptions &options);
ExitCode runCapture(const CaptureOptions &options, const config::IniSettings &texts);

// The exit status of a capture that ended without an image.
ExitCode captureExitCode(capture::CaptureEnd end);

} // namespace r57::cli
