/*
 * Waits and drive lookups shared by the board workflows, timed by the ports' clock so that tests
 * can control the waits.
 */
#include "workflow_ports.h"

namespace r57::capture {

using namespace std::chrono_literals;

bool waitWithEvents(WorkflowPorts &ports, std::chrono::milliseconds duration) {
    const auto end = ports.clock.now() + duration;
    // This is a do-while, so at least one step runs even for a zero duration; each sleep is capped
    // by the time left.
    do {
        if (stopRequested(ports)) {
            return false;
        }
        ports.clock.sleepFor(std::min<std::chrono::milliseconds>(
            10ms, std::chrono::duration_cast<std::chrono::milliseconds>(end - ports.clock.now())));
        ports.ui.processPendingEvents();
    } while (ports.clock.now() < end);
    return !stopRequested(ports);
}

bool waitUntil(WorkflowPorts &ports, const std::function<bool()> &done,
               std::chrono::milliseconds limit) {
    const auto end = ports.clock.now() + limit;
    // done() is tested before the limit, so a condition that already holds returns true even with
    // a zero limit.
    while (!done()) {
        if (ports.clock.now() >= end || stopRequested(ports)) {
            return false;
        }
        ports.clock.sleepFor(10ms);
        ports.ui.processPendingEvents();
    }
    return true;
}

bool lookForBoardDrive(WorkflowPorts &ports) {
    // There are five tries, with 100 ms after each miss including the last, so a missing drive
    // costs about 500 ms; no events are processed during this time.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (ports.usb.CheckBoardDrive()) {
            return true;
        }
        ports.clock.sleepFor(100ms);
    }
    return false;
}

void showDevice(WorkflowPorts &ports) {
    ports.mainWindow.ShowDeviceLabel(ports.texts.LabelR45 + " " + ports.values.ModelText);
}

} // namespace r57::capture
