/*
 * Feeds paper through the board over the LAN or USB, choosing the connection as a capture does.
 * The LAN path checks the address and port, the board's presence, status and password, learns the
 * model to choose a short or long feed, sends the feed and follows it with the progress dialog.
 * The USB path starts the communication thread, sends the feed command and waits for it to settle.
 * A ClosingSteps object on each path restarts the keep-visible timer on every return.
 */
#include "feed_workflow.h"

#include "capture/capture_workflow.h"
#include "capture/closing_steps.h"
#include "capture/password_entry.h"
#include "capture/progress_poll.h"
#include "ports/usb_protocol.h"

namespace r57::capture {

namespace {

using namespace std::chrono_literals;

// The short feed of the S models; only the first five characters count.
bool isShortFeedModel(const std::string &model) {
    // A model shorter than five characters is compared whole, so "R-57" is not a short-feed model.
    const std::string prefix = model.substr(0, 5);
    return prefix == "R-57S" || prefix == "R-58S";
}

} // namespace

FeedOutcome FeedWorkflow::run(const CaptureRequest &request) {
    applyRequest(m_ports.values, request);
    const ConnectionMode mode = m_ports.values.ConnectMode;
    const bool lan = mode == ConnectionMode::Network ||
                     (mode == ConnectionMode::Automatic && !lookForBoardDrive(m_ports));
    return lan ? lanFeed() : usbFeed();
}

FeedOutcome FeedWorkflow::lanFeed() {
    WorkflowPorts &p = m_ports;
    WorkingValues &v = p.values;
    const config::TextCatalogue &texts = p.texts;
    const std::time_t now = p.clock.wallSeconds();
    // Commands less than two seconds apart are ignored before anything changes. For example, with
    // the last command at 99 and now at 100, the feed is ignored and the last command time keeps
    // 99.
    if (now - v.LastBoardCommandTime < 2) {
        return {FeedEnd::Ignored, false};
    }
    v.LastBoardCommandTime = now;
    p.mainWindow.StopKeepVisibleTimer();
    p.mainWindow.EnableMainButtons(false);
    // Set up right after the buttons are disabled, so every return below, message or not,
    // re-enables them.
    const ClosingSteps closing([&] {
        p.mainWindow.StartKeepVisibleTimer();
        p.mainWindow.EnableMainButtons(true);
    });
    const auto fail = [&](const std::string *message, FeedEnd end) {
        if (message != nullptr) {
            p.ui.showMessage(*message);
        }
        return FeedOutcome{end, false};
    };

    if (!addressLooksValid(v.BoardAddress)) {
        return fail(&texts.MsgIPNotFine, FeedEnd::BadAddress);
    }
    if (!portInRange(v.BoardPort)) {
        return fail(&texts.MsgPortNotFine, FeedEnd::BadPort);
    }
    // Any non-zero answer means the board was not found.
    if (p.lan.GetBoardExistance(v.BoardAddress) != 0) {
        return fail(&texts.MsgSelectedBoardNotFound, FeedEnd::NoBoard);
    }
    ports::BoardStatus status;
    p.lan.GetBoardStatus(v.BoardAddress, v.BoardPort, v.BoardPassword, status);
    if (status.wantsPassword() && !enterBoardPassword(p, status)) {
        // A cancelled password entry is reported as Cancelled when a stop was requested, and as
        // PasswordCancelled otherwise; no message is shown.
        return fail(nullptr, stopRequested(p) ? FeedEnd::Cancelled : FeedEnd::PasswordCancelled);
    }
    // A false result means a stop was requested; this returns silently.
    if (!waitWithEvents(p, 50ms)) {
        return {FeedEnd::Cancelled, false};
    }
    if (status.occupied()) {
        return fail(&texts.MsgStatusBusy, FeedEnd::Busy);
    }
    if (status.state == ports::BoardState::SeeDetail) {
        return fail(nullptr, FeedEnd::Failed);
    }

    std::string model;
    const bool known = p.lan.GetBoardType(v.BoardAddress, v.BoardPort, model) == 0;
    // The feed is long unless the model is known and is a short-feed model, so an unknown model
    // gets a long feed.
    v.LongFeed = !(known && isShortFeedModel(model));
    if (!waitWithEvents(p, 50ms)) {
        return {FeedEnd::Cancelled, false};
    }
    int ack = 0;
    p.lan.MakeBoardFeed(v.BoardAddress, v.BoardPort, v.BoardPassword, ack);
    if (ack != ports::kBoardAccepted) {
        return fail(&texts.MsgStatusBusy, FeedEnd::Busy);
    }
    switch (runFeedProgress(p).end) {
    case ProgressEnd::BoardDone:
        return {FeedEnd::Done, false};
    case ProgressEnd::Cancelled:
        return {FeedEnd::Cancelled, false};
    case ProgressEnd::BoardFailed:
        return {FeedEnd::Failed, false};
    case ProgressEnd::Stalled:
        return {FeedEnd::Stalled, false};
    // Every other progress end, such as the board going silent, is reported as BoardLost.
    default:
        return {FeedEnd::BoardLost, false};
    }
}

FeedOutcome FeedWorkflow::usbFeed() {
    WorkflowPorts &p = m_ports;
    WorkingValues &v = p.values;
    // Auto-play stays blocked and the communication thread runs until the closing steps undo both.
    v.AutoPlayBlocked = true;
    p.usb.StartCommunicationThread();
    p.mainWindow.StopKeepVisibleTimer();
    const ClosingSteps closing([&] {
        p.mainWindow.StartKeepVisibleTimer();
        p.usb.StopCommunicationThread();
        v.AutoPlayBlocked = false;
    });
    if (!lookForBoardDrive(p)) {
        p.ui.showMessage(p.texts.MsgNotUsbConnect);
        return {FeedEnd::NoBoard, true};
    }
    showDevice(p);
    // The buttons are disabled only once the drive is found. These closing steps do not re-enable
    // them, so each later return does so itself.
    p.mainWindow.EnableMainButtons(false);
    FeedOutcome outcome{FeedEnd::Done, true};
    const int sent = p.usb.SendBoardCommand(usb::BoardCommandFeed, 2000, true);
    // A busy channel is not treated as stopped here; it falls through and is reported as Pending.
    if (stopRequested(p) && sent != usb::ChannelBusy) {
        // Stopped before or while the command went out: the board is told.
        if (sent == usb::ChannelServed) {
            p.usb.SendBoardCommand(usb::BoardCommandCancel, 2000, true);
        }
        p.mainWindow.EnableMainButtons(true);
        return {FeedEnd::Cancelled, true};
    }
    switch (sent) {
    case usb::ChannelServed:
        // A stop during the settle time cancels the feed on the board.
        if (!waitWithEvents(p, v.timings.usbFeedSettle)) {
            p.usb.SendBoardCommand(usb::BoardCommandCancel, 2000, true);
            outcome.end = FeedEnd::Cancelled;
        }
        break;
    case usb::ChannelBusy:
        outcome.end = FeedEnd::Pending;
        break;
    // Any other send result is reported as no board connected.
    default:
        p.ui.showMessage(p.texts.MsgNotUsbConnect);
        outcome.end = FeedEnd::NoBoard;
        break;
    }
    p.mainWindow.EnableMainButtons(true);
    return outcome;
}

} // namespace r57::capture
