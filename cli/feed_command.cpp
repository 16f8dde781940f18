#include "feed_command.h"

#include "interrupt.h"
#include "progress_bar.h"
#include "terminal.h"

#include <boardlink.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace r57::cli {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollInterval = std::chrono::milliseconds(500);
constexpr auto kStallLimit = std::chrono::seconds(30);

// 16 seconds for the models whose name starts with R-57S or R-58S, else 19.
int feedSeconds(const BoardSession &session) {
    char model[BOARDLINK_MODEL_CAPACITY] = {};
    int length = 0;
    const bool known =
        cmdGetBoardType_C(session.address(), session.port(), model, &length) == 0 && length >= 1;
    const bool shortFeed =
        known && (std::strncmp(model, "R-57S", 5) == 0 || std::strncmp(model, "R-58S", 5) == 0);
    return shortFeed ? 16 : 19;
}

void nap(Clock::duration duration, const Interrupt &interrupt) {
    const auto until = Clock::now() + duration;
    while (Clock::now() < until && !interrupt.requested()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

ExitCode runFeed(const FeedOptions &options, const config::IniSettings &texts) {
    BoardSession session(options.board, texts);
    if (const auto failed = session.open()) {
        return *failed;
    }
    const CommandOutput &out = session.output();
    const auto first = session.status();
    if (!first) {
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    if (const auto failed = session.unlock(*first)) {
        return *failed;
    }
    const auto now = session.status();
    if (!now) {
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    if (now->state == 1 || now->state == 3) {
        return out.fail(ExitCode::Failure, texts.MsgStatusBusy);
    }
    if (now->state == 2) {
        return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "the board reports a failure");
    }
    const int seconds = feedSeconds(session);
    int ack = 0;
    if (cmdMakeBoardFeed_C(session.address(), session.port(), session.password(), &ack) != 0) {
        return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
    }
    if (ack != 6) {
        return out.fail(ExitCode::Failure, texts.MsgStatusBusy,
                        "the board refused the feed (acknowledge " + std::to_string(ack) + ")");
    }
    if (options.noWait) {
        out.result({{"ok", true}, {"waited", false}}, "feed started");
        return ExitCode::Ok;
    }

    Interrupt interrupt;
    ProgressBar bar(stderrIsTerminal(), terminalColumns());
    const auto start = Clock::now();
    auto lastRise = start;
    int percent = 0;
    bar.show(0, texts.MsgStatusFeed);
    for (;;) {
        nap(kPollInterval, interrupt);
        if (interrupt.requested()) {
            bar.finish();
            cmdMakeBoardCancel_C(session.address(), session.port(), session.password());
            return out.fail(ExitCode::Cancelled, texts.btCancelCaption);
        }
        if (!session.present()) {
            bar.finish();
            return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
        }
        const auto status = session.status();
        if (!status) {
            bar.finish();
            return out.fail(ExitCode::NoBoard, texts.MsgSelectedBoardNotFound);
        }
        if (status->failed()) {
            bar.finish();
            return out.fail(ExitCode::Failure, texts.MsgErrorOTHER, "the board reported a failure");
        }
        // Percent by the clock in whole seconds, in steps of ten.
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
        const int byClock = static_cast<int>(elapsed * 100 / seconds) / 10 * 10;
        if (byClock > percent && byClock <= 100) {
            percent = byClock;
            lastRise = Clock::now();
        }
        if (status->state == 0) {
            bar.show(100, texts.MsgStatusFeed);
            bar.finish();
            out.result({{"ok", true}, {"waited", true}}, "feed done");
            return ExitCode::Ok;
        }
        bar.show(percent, texts.MsgStatusFeed);
        if (Clock::now() - lastRise > kStallLimit) {
            bar.finish();
            return out.fail(ExitCode::Failure, texts.MsgUsbReturnErr, "no progress for 30 seconds");
        }
    }
}

} // namespace r57::cli
