#pragma once
// r57cli capture: one LAN capture written atomically to a file. Main thread.
#include "board_session.h"

#include <string>

namespace r57::cli {

struct CaptureOptions {
    BoardOptions board;
    std::string output;
    // How long the image may take to arrive once the board reports that it
    // has finished (seconds).
    double imageWait = 10.0;
};

ExitCode runCapture(const CaptureOptions &options, const config::IniSettings &texts);

} // namespace r57::cli
