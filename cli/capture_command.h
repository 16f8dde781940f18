#pragma once
// r57cli capture: the capture workflow from a terminal. The board's image is
// composed with the projector screenshot and written to -o (type by
// extension); --raw also keeps the board's own scan. Main thread.
#include "capture/capture_workflow.h"
#include "image_compose.h"
#include "workflow_session.h"

#include <string>

namespace r57::cli {

struct CaptureOptions {
    ConnectionOptions connection;
    std::string screenshot;
    int monitor = 0; // grabbed without a screenshot file
    CompositionOptions composition;
    std::string output;
    std::string raw;
};

void addCaptureOptions(CLI::App &command, CaptureOptions &options);
// `settings` gives the texts, the kernels and what the options leave out
// of the connection and the mark colour.
ExitCode runCapture(const CaptureOptions &options, const config::IniSettings &settings);

// The exit status of a capture that ended without an image.
ExitCode captureExitCode(capture::CaptureEnd end);

} // namespace r57::cli
