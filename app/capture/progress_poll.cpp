/*
 * Drives the capture and feed progress dialogs through the Ui port. Each poll waits one poll
 * interval, checks for a cancel or a stop, reads the board over the LAN or through its drive, and
 * offers the percentage to a Percentage. That object accepts only rises and counts stall ticks
 * since the last one. ProgressDialog opens the dialog when made and closes it when destroyed, so
 * every return from a poll closes it. waitForReception keeps a dialog at 100 % while the LAN image
 * arrives.
 */
#include "progress_poll.h"

#include "ports/usb_protocol.h"

#include <cstdio>

namespace r57::capture {

namespace {

using TimePoint = ports::Clock::TimePoint;

// The count must exceed this: with a 1000 ms tick, 31 s without a rise end the poll.
constexpr int StallTicks = 30;      // whole ticks without a rise before giving up
// At or above this value the title switches to the transfer text and Cancel goes off during a
// capture.
constexpr int TransferPercent = 80; // from here the board sends its image
constexpr int FeedCancelPercent = 80;

// The percentage rule: a value counts only when it rises and stays at most
// 100; each rise restarts the stall count.
class Percentage {
public:
    Percentage(TimePoint start, std::chrono::milliseconds tick) : m_lastRise(start), m_tick(tick) {}
    int value() const { return m_percent; }
    bool offer(int value, TimePoint now) {
        // A fall, a repeat or a value above 100 is ignored and leaves the stall clock running. For
        // example, 40 then 35 keeps 40.
        if (value > m_percent && value <= 100) {
            m_percent = value;
            m_lastRise = now;
            return true;
        }
        return false;
    }
    // Ticks of the stall timer since the last rise.
    bool stalled(TimePoint now) const {
        // A zero tick turns the stall check off instead of dividing by zero. The duration division
        // truncates to whole ticks.
        return m_tick.count() > 0 && (now - m_lastRise) / m_tick > StallTicks;
    }

private:
    int m_percent = 0;
    TimePoint m_lastRise;
    std::chrono::milliseconds m_tick;
};

// Opens the dialog on construction and closes it on every way out.
class ProgressDialog {
public:
    ProgressDialog(ports::Ui &ui, ports::ProgressKind kind, ports::ProgressView view)
        : m_ui(ui), m_view(std::move(view)) {
        m_ui.openProgress(kind, m_view);
    }
    // Closing in the destructor closes the dialog on every return path.
    ~ProgressDialog() { m_ui.closeProgress(); }
    ProgressDialog(const ProgressDialog &) = delete;
    ProgressDialog &operator=(const ProgressDialog &) = delete;

    ports::ProgressView &view() { return m_view; }
    void show() { m_ui.updateProgress(m_view); }
    // True once Cancel was pressed; the button then goes off for the rest.
    bool cancelTaken() {
        if (!m_ui.takeCancelRequest())
            return false;
        // Disabled and redrawn, so later checks see cancelEnabled as false.
        m_view.cancelEnabled = false;
        show();
        return true;
    }
    // Shows a poll's percentage. A rise also renews the title, and from
    // `cancelLimit` on Cancel stays off.
    template <class Title>
    void showPoll(Percentage &percent, int offered, TimePoint now, int cancelLimit,
                  const Title &title) {
        if (percent.offer(offered, now)) {
            m_view.title = title(percent.value());
            if (percent.value() >= cancelLimit) {
                m_view.cancelEnabled = false;
            }
        }
        // The percentage is redrawn on every poll, whether it rose or not.
        m_view.percent = percent.value();
        show();
    }

private:
    ports::Ui &m_ui;
    ports::ProgressView m_view;
};

ProgressOutcome closeWith(int result, ProgressEnd end) {
    // cancelSent is false on every path built here; only pollUsb's own returns set it.
    return {result, end, false};
}

ProgressOutcome pollLan(WorkflowPorts &ports, ProgressDialog &dialog) {
    const WorkingValues &v = ports.values;
    Percentage percent(ports.clock.now(), ports.values.timings.stallTick);
    for (;;) {
        // The wait's result is not used; the cancel and stop checks right after it decide.
        waitWithEvents(ports, ports.values.timings.pollInterval);
        if (dialog.cancelTaken() || stopRequested(ports)) {
            return closeWith(ProgressEnded, ProgressEnd::Cancelled);
        }
        if (ports.lan.GetBoardExistance(v.BoardAddress) != 0) {
            ports.ui.showMessage(ports.texts.MsgSelectedBoardNotFound);
            return closeWith(ProgressEnded, ProgressEnd::BoardLost);
        }
        // An exchange without a connection reads as state 0, progress unchanged.
        ports::BoardStatus status;
        // Seeding progress with the current value means a failed exchange offers no rise, so it
        // only advances the stall count.
        status.progress = percent.value();
        ports::BoardStatus answer;
        if (ports.lan.GetBoardStatus(v.BoardAddress, v.BoardPort, v.BoardPassword, answer) == 0) {
            status = answer;
        }
        // A failure is checked before the percentage, so a failing answer's progress is never
        // shown.
        if (status.failed()) {
            return closeWith(ProgressEnded, ProgressEnd::BoardFailed);
        }
        dialog.showPoll(percent, status.progress, ports.clock.now(), TransferPercent,
                        [&](int value) { return captureProgressTitle(ports.texts, value); });
        // Idle is checked after the update, so the last percentage is shown before the dialog
        // closes.
        if (status.state == ports::BoardState::Idle) {
            return closeWith(ProgressDone, ProgressEnd::BoardDone);
        }
        if (percent.stalled(ports.clock.now())) {
            return closeWith(ProgressStalled, ProgressEnd::Stalled);
        }
    }
}

ProgressOutcome pollUsb(WorkflowPorts &ports, ProgressDialog &dialog) {
    Percentage percent(ports.clock.now(), ports.values.timings.stallTick);
    int missingDriveCount = 0;
    bool cancelSent = false;
    for (;;) {
        waitWithEvents(ports, ports.values.timings.pollInterval);
        // A stop sends the cancel command unless one was already served, and reports cancelSent as
        // true either way.
        if (stopRequested(ports)) {
            // The command ends here whatever the board's stage; it is told
            // to stop when it can still be told.
            if (!cancelSent) {
                ports.usb.SendBoardCommand(usb::BoardCommandCancel, 2000, true);
            }
            return {ProgressEnded, ProgressEnd::Cancelled, true};
        }
        // The cancel request is read only while Cancel is enabled, so a press after a served
        // cancel is not taken.
        if (dialog.view().cancelEnabled && ports.ui.takeCancelRequest()) {
            // Left enabled when the command could not be written, so the
            // user can try again.
            if (ports.usb.SendBoardCommand(usb::BoardCommandCancel, 2000, true) ==
                usb::ChannelServed) {
                cancelSent = true;
                dialog.view().cancelEnabled = false;
                dialog.show();
            }
        }
        std::string root;
        if (ports.usb.GetBoardDriveLetter(root)) {
            ports.usb.ReadBoardVolumeStart();
            missingDriveCount = 0;
        } else {
            ++missingDriveCount;
            // Below 60 % the board is scanning and a missing drive means it
            // is gone; later it may be busy writing its image.
            if ((missingDriveCount == 2 && percent.value() < 60) || missingDriveCount >= 30) {
                return closeWith(ProgressEnded, ProgressEnd::DriveMissing);
            }
        }
        const int answer = ports.usb.ReadBoardResponse();
        ports.ui.processPendingEvents();
        if (answer == usb::ResponseProgress) {
            dialog.showPoll(percent, ports.usb.GetBoardProgress(), ports.clock.now(),
                            TransferPercent,
                            [&](int value) { return captureProgressTitle(ports.texts, value); });
        } else if (answer == usb::ResponseResult) {
            // A result ends the poll as done even after a cancel; cancelSent tells the caller the
            // result may answer that cancel.
            return {ProgressDone, ProgressEnd::BoardDone, cancelSent};
        }
        if (percent.stalled(ports.clock.now())) {
            return closeWith(ProgressStalled, ProgressEnd::Stalled);
        }
    }
}

} // namespace

std::string captureProgressTitle(const config::TextCatalogue &texts, int percent) {
    const std::string &stage =
        percent >= TransferPercent ? texts.MsgStatusTransImage : texts.MsgStatusScanPC;
    char number[16];
    // For example, 85 gives " 85% ", joined between the transfer text and the completed text.
    std::snprintf(number, sizeof number, " %d%% ", percent);
    return stage + number + texts.MsgComplete;
}

ProgressOutcome runCaptureProgress(WorkflowPorts &ports) {
    ProgressDialog dialog(ports.ui, ports::ProgressKind::Capture,
                          {captureProgressTitle(ports.texts, 0), 0, true});
    // The dialog lives only in this call, so it closes once the chosen poll returns.
    return ports.values.NetworkCapture ? pollLan(ports, dialog) : pollUsb(ports, dialog);
}

ReceptionEnd waitForReception(WorkflowPorts &ports, const std::function<bool()> &begun,
                              const std::function<bool()> &finished) {
    const WorkflowTimings &timings = ports.values.timings;
    ProgressDialog dialog(ports.ui, ports::ProgressKind::Capture,
                          {captureProgressTitle(ports.texts, 100), 100, true});
    bool cancelled = false;
    const auto cancelTaken = [&] {
        // Once cancelled is true it stays true, and later calls no longer check the dialog or the
        // stop.
        cancelled = cancelled || dialog.cancelTaken() || stopRequested(ports);
        return cancelled;
    };
    // Two waits run in turn: begun or finished within imageAppearLimit, then finished within
    // receptionLimit. The second wait is skipped when the first fails.
    const bool arrived =
        waitUntil(
            ports, [&] { return cancelTaken() || finished() || begun(); },
            timings.imageAppearLimit) &&
        waitUntil(
            ports, [&] { return cancelTaken() || finished(); }, timings.receptionLimit);
    // A cancel wins over a time-out, and the stop is checked once more after the last wait.
    if (cancelled || stopRequested(ports)) {
        return ReceptionEnd::Cancelled;
    }
    return arrived ? ReceptionEnd::Finished : ReceptionEnd::TimedOut;
}

ProgressOutcome runFeedProgress(WorkflowPorts &ports) {
    WorkingValues &v = ports.values;
    const int feedSeconds = v.LongFeed ? 19 : 16;
    // Also restarts LastBoardCommandTime, which holds off another feed or password request for two
    // seconds.
    v.LastBoardCommandTime = ports.clock.wallSeconds();
    ProgressDialog dialog(ports.ui, ports::ProgressKind::Feed,
                          {ports.texts.MsgStatusFeed, 0, true});
    Percentage percent(ports.clock.now(), ports.values.timings.stallTick);
    for (;;) {
        waitWithEvents(ports, ports.values.timings.pollInterval);
        if (dialog.cancelTaken() || stopRequested(ports)) {
            ports.lan.MakeBoardCancel(v.BoardAddress, v.BoardPort, v.BoardPassword);
            return closeWith(ProgressEnded, ProgressEnd::Cancelled);
        }
        if (ports.lan.GetBoardExistance(v.BoardAddress) != 0) {
            ports.ui.showMessage(ports.texts.MsgSelectedBoardNotFound);
            return closeWith(ProgressEnded, ProgressEnd::BoardLost);
        }
        ports::BoardStatus status;
        if (ports.lan.GetBoardStatus(v.BoardAddress, v.BoardPort, v.BoardPassword, status) != 0) {
            status = {};
        }
        // By the clock, in whole seconds, down to a multiple of ten.
        const long long elapsed = ports.clock.wallSeconds() - v.LastBoardCommandTime;
        // For example, 7 s into a 16 s feed gives 7*100/16 = 43, rounded down to 40. Past the feed
        // time the value exceeds 100 and is refused, so the stall count runs.
        const int byClock = static_cast<int>(elapsed * 100 / feedSeconds) / 10 * 10;
        if (status.failed()) {
            return closeWith(ProgressEnded, ProgressEnd::BoardFailed);
        }
        dialog.showPoll(percent, byClock, ports.clock.now(), FeedCancelPercent,
                        [&](int) { return ports.texts.MsgStatusFeed; });
        if (status.state == ports::BoardState::Idle) {
            return closeWith(ProgressDone, ProgressEnd::BoardDone);
        }
        if (percent.stalled(ports.clock.now())) {
            return closeWith(ProgressStalled, ProgressEnd::Stalled);
        }
    }
}

} // namespace r57::capture
