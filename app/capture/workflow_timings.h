#pragma once
// The waits and limits of the board workflows. The defaults are the
// program's own; tests set shorter ones to reach the same paths sooner.
#include <chrono>

namespace r57::capture {

struct WorkflowTimings {
    // One poll of a progress dialog.
    std::chrono::milliseconds pollInterval{500};
    // The stall count's tick: more than 30 ticks without a rise is a stall.
    std::chrono::milliseconds stallTick{1000};
    // LAN capture: for the capture command to reach the board.
    std::chrono::milliseconds commandSettle{2000};
    // LAN capture: the image must begin to arrive within the first limit
    // and be complete within the second.
    std::chrono::milliseconds imageAppearLimit{5000};
    std::chrono::milliseconds receptionLimit{120000};
    // USB capture: for the image once the result is in.
    std::chrono::milliseconds usbImageWait{1000};
    // USB feed: after the command is on the drive.
    std::chrono::milliseconds usbFeedSettle{500};
};

} // namespace r57::capture
