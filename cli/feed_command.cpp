/*
 * Runs the feed command. It prepares a session and capture request from the connection options,
 * then runs the feed workflow. It maps how the feed ended to an exit code and prints the outcome
 * as text or JSON.
 */
#include "feed_command.h"

#include "capture/feed_workflow.h"
#include "command_output.h"

namespace r57::cli {

namespace {

ExitCode feedExitCode(capture::FeedEnd end) {
    using capture::FeedEnd;
    switch (end) {
    case FeedEnd::Done:
        return ExitCode::Ok;
    case FeedEnd::BadAddress:
    case FeedEnd::BadPort:
        return ExitCode::Usage;
    case FeedEnd::NoBoard:
    case FeedEnd::BoardLost:
        return ExitCode::NoBoard;
    case FeedEnd::Cancelled:
        return ExitCode::Cancelled;
    // Any other end, Pending among them, is a plain Failure.
    default:
        return ExitCode::Failure;
    }
}

} // namespace

ExitCode runFeed(const FeedOptions &options, const config::IniSettings &texts) {
    const CommandOutput out(options.connection.json);
    WorkflowSession session(texts);
    capture::CaptureRequest request;
    // A failed prepare has already chosen its exit code, which is returned without running the
    // feed.
    if (const auto failed = session.prepare(options.connection, request)) {
        return *failed;
    }
    const capture::FeedOutcome outcome = capture::FeedWorkflow(session.ports()).run(request);
    const ExitCode code = feedExitCode(outcome.end);
    // The fallback message is shown only when the workflow showed none, so a failed feed always
    // leaves a message.
    if (code != ExitCode::Ok && session.ui.messagesShown() == 0) {
        session.ui.showMessage(outcome.end == capture::FeedEnd::Pending
                                   ? "r57cli: an earlier command still waits on the board drive"
                                   : "r57cli: the feed did not complete");
    }
    out.result({{"ok", code == ExitCode::Ok},
                {"connection", outcome.usb ? "usb" : "network"},
                {"exit", toInt(code)}},
               code == ExitCode::Ok ? "feed done" : "");
    return code;
}

} // namespace r57::cli
