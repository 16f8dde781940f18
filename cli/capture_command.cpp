#include "capture_command.h"

#include "capture_thread.h"
#include "interrupt.h"
#include "progress_bar.h"
#include "received_file.h"
#include "terminal.h"

#include <boardlink.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

namespace r57::cli {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(500);
constexpr auto kStallLimit = std::chrono::seconds(30); // no rise in the percentage
constexpr int kTransferPercent = 80;                   // from here the board sends the image

enum class End { Received, BoardFailed, Busy, Lost, Stalled, Interrupted, NoImage, Locked };

// Sleeps up to duration, returning early when the capture call has returned
// or the user interrupts.
void nap(Clock::duration duration, const CaptureThread &capture, const Interrupt &interrupt) {
    const auto until = Clock::now() + duration;
    while (Clock::now() < until && !capture.finished() && !interrupt.requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void cancelOnBoard(const BoardSession &session) {
    if (session.present()) {
        cmdMakeBoardCancel_C(session.address(), session.port(), session.password());
    }
}

struct Watch {
    End end = End::Received;
    int lastState = 0;
};

// Polls the board like the capture progress dialog until the call returns,
// the board reports an end, or a limit passes.
Watch watchCapture(const BoardSession &session, const CaptureThread &capture,
                   const Interrupt &interrupt, double imageWait) {
    const auto &texts = session.texts();
    ProgressBar bar(stderrIsTerminal(), terminalColumns());
    Watch watch;
    int percent = 0;
    auto lastRise = Clock::now();
    std::optional<Clock::time_point> boardDone;
    bar.show(0, texts.MsgStatusScanPC);
    // Give the capture command time to reach the board before the first poll.
    nap(kPollInterval, capture, interrupt);
    for (;;) {
        if (capture.finished()) {
            return watch;
        }
        if (interrupt.requested()) {
            watch.end = End::Interrupted;
            return watch;
        }
        if (boardDone) {
            if (Clock::now() - *boardDone > std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(imageWait))) {
                watch.end = End::NoImage;
                return watch;
            }
            nap(std::chrono::milliseconds(100), capture, interrupt);
            continue;
        }
        if (!session.present()) {
            watch.end = End::Lost;
            return watch;
        }
        const auto status = session.status();
        if (!status) {
            watch.end = End::Lost;
            return watch;
        }
        watch.lastState = status->state;
        if (status->failed()) {
            watch.end = End::BoardFailed;
            return watch;
        }
        if (status->wantsPassword()) {
            watch.end = End::Locked;
            return watch;
        }
        if (status->state == 3) {
            watch.end = End::Busy;
            return watch;
        }
        if (status->progress > percent && status->progress <= 100) {
            percent = status->progress;
            lastRise = Clock::now();
        }
        if (status->state == 0) {
            boardDone = Clock::now();
            bar.show(100, texts.MsgStatusTransImage);
            continue;
        }
        bar.show(percent,
                 percent >= kTransferPercent ? texts.MsgStatusTransImage : texts.MsgStatusScanPC);
        if (Clock::now() - lastRise > kStallLimit) {
            watch.end = End::Stalled;
            return watch;
        }
        nap(kPollInterval, capture, interrupt);
    }
}

} // namespace

ExitCode runCapture(const CaptureOptions &options, const config::IniSettings &texts) {
    BoardSession session(options.board, texts);
    if (const auto failed = session.open()) {
        return *failed;
    }
    const CommandOutput &out = session.output();

    const fs::path target = options.output;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::error_code error;
    if (target.filename().empty() || fs::is_directory(target, error)) {
        return out.fail(ExitCode::Usage, texts.MsgFileSaveErr, options.output + " is a folder");
    }
    if (!fs::is_directory(folder, error)) {
        return out.fail(ExitCode::FileError, texts.MsgFileSaveErr, "no folder " + folder.string());
    }

    // The password is settled before the capture starts, so the capture
    // never has to be started again with a new one.
    const auto first = session.status();
    if (!first) {
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    if (const auto failed = session.unlock(*first)) {
        return *failed;
    }
    const auto before = session.status();
    if (!before) {
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    if (before->state == 1 || before->state == 3) {
        return out.fail(ExitCode::Failure, texts.MsgStatusBusy);
    }

    TemporaryFile temporary;
    if (!temporary.create(target)) {
        return out.fail(ExitCode::FileError, texts.MsgFileSaveErr,
                        std::error_code(errno, std::generic_category()).message());
    }

    Interrupt interrupt;
    CaptureThread capture({options.board.board, session.port(), session.password(),
                           folder.string() + "/", temporary.path().filename().string()});
    const Watch watch = watchCapture(session, capture, interrupt, options.imageWait);
    capture.stop();

    const bool received = capture.result() == 0 && capture.acknowledge() == 6 &&
                          watch.end != End::Interrupted &&
                          checkReceivedImage(temporary.path()) == ReceivedImage::Complete;
    if (received) {
        const auto size = fs::file_size(temporary.path(), error);
        if (const std::string why = temporary.commit(target); !why.empty()) {
            return out.fail(ExitCode::FileError, texts.MsgFileSaveErr, why);
        }
        out.result({{"ok", true},
                    {"file", target.string()},
                    {"bytes", error ? 0 : size},
                    {"acknowledge", capture.acknowledge()}},
                   target.string());
        return ExitCode::Ok;
    }

    switch (watch.end) {
    case End::Interrupted:
        cancelOnBoard(session);
        return out.fail(ExitCode::Cancelled, texts.btCancelCaption);
    case End::Lost:
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    case End::Busy:
        return out.fail(ExitCode::Failure, texts.MsgStatusBusy);
    case End::Locked:
        return out.fail(ExitCode::Failure, texts.MsgPasswordNotFine);
    case End::BoardFailed:
        cancelOnBoard(session);
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "the board reported a failure");
    case End::Stalled:
        cancelOnBoard(session);
        return out.fail(ExitCode::Failure, texts.MsgUsbReturnErr, "no progress for 30 seconds");
    case End::Received:
    case End::NoImage:
        break;
    }
    if (capture.result() == -1) {
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    if (capture.acknowledge() != 6) {
        const bool busy = watch.lastState == 1 || watch.lastState == 3;
        return out.fail(ExitCode::Failure, busy ? texts.MsgStatusBusy : texts.MsgErrorOTHER,
                        "the board refused the capture (acknowledge " +
                            std::to_string(capture.acknowledge()) + ")");
    }
    if (watch.end == End::NoImage) {
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER,
                        "the board finished but never sent the image");
    }
    switch (checkReceivedImage(temporary.path())) {
    case ReceivedImage::Missing:
        // The reception ended without a connection; the board may still be
        // about to send.
        cancelOnBoard(session);
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "no image arrived");
    case ReceivedImage::Truncated:
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "the image arrived incomplete");
    case ReceivedImage::Unknown:
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER,
                        "the board sent something that is not an image");
    case ReceivedImage::Complete:
        break;
    }
    return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "the reception failed");
}

} // namespace r57::cli
