/*
 * Runs the simulated board's job state machine under one mutex. handle answers each command and
 * may start a capture, stamping it with a new ticket number. The image sender thread then follows
 * that ticket through waitScanned, sleepFor, setTransferred and finishCapture. Timed changes have
 * no timer of their own: settleLocked applies them whenever a caller looks at the state. Any
 * change that should end a wait calls notify_all on m_changed so that waiting threads recheck
 * their ticket. Functions ending in Locked expect the mutex to be held already.
 */
#include "board_state.h"

#include <algorithm>

namespace r57::boardsim {

namespace {

enum Code : std::uint8_t {
    ShowPassword = 1,
    Feed = 3,
    Cancel = 4,
    Capture = 6,
    Model = 7,
    Status = 8,
    Info = 9,
};

double secondsSince(Clock::time_point start, Clock::time_point now) {
    return std::chrono::duration<double>(now - start).count();
}

// Negative durations are clamped to zero, so a deadline never lands before the job's start.
Clock::time_point after(Clock::time_point start, double seconds) {
    return start + std::chrono::duration_cast<Clock::duration>(
                       std::chrono::duration<double>(std::max(seconds, 0.0)));
}

} // namespace

BoardState::BoardState(BoardBehaviour behaviour) : m_behaviour(std::move(behaviour)) {
}

// With no password configured, every request counts as unlocked; otherwise only an exact byte
// match does.
bool BoardState::unlockedBy(std::uint8_t password) const {
    return !m_behaviour.password || *m_behaviour.password == password;
}

bool BoardState::answering() const {
    std::lock_guard lock(m_mutex);
    // A negative silentAfter means the board never falls silent. With silentAfter 3 it answers
    // while m_answered is 0, 1 or 2.
    return m_behaviour.silentAfter < 0 || m_answered < m_behaviour.silentAfter;
}

// Feeding ends by itself after feedSeconds. A capture set to fail turns Failed halfway through
// captureSeconds, and the notify wakes waitScanned, which then finds the ticket no longer current.
void BoardState::settleLocked(Clock::time_point now) {
    if (m_job == Job::Feeding && secondsSince(m_jobStart, now) >= m_behaviour.feedSeconds) {
        m_job = Job::Idle;
    }
    if (m_job == Job::Scanning && m_behaviour.failCapture &&
        secondsSince(m_jobStart, now) >= m_behaviour.captureSeconds / 2) {
        m_job = Job::Failed;
        m_changed.notify_all();
    }
}

// Scanning maps to progress 0..79 and transferring to 80..99. For example, 2 s into a 4 s scan
// reports 40, and a half-sent image reports 80 + 9 = 89. Feeding runs from 0 to 100. A zero
// duration counts as already complete.
BoardStatus BoardState::statusLocked(Clock::time_point now) {
    settleLocked(now);
    const double elapsed = secondsSince(m_jobStart, now);
    switch (m_job) {
    case Job::Idle:
        return {0, 0, 0};
    case Job::Scanning: {
        const double share =
            m_behaviour.captureSeconds > 0 ? elapsed / m_behaviour.captureSeconds : 1;
        return {1, 0, std::min(79, static_cast<int>(share * 80))};
    }
    case Job::Transferring:
        return {1, 0, 80 + static_cast<int>(m_transferred * 19)};
    case Job::Feeding: {
        const double share = m_behaviour.feedSeconds > 0 ? elapsed / m_behaviour.feedSeconds : 1;
        return {1, 0, std::min(100, static_cast<int>(share * 100))};
    }
    case Job::Failed:
        return {2, 2, 0};
    }
    return {};
}

// Incrementing m_ticket makes every older ticket stale, so a sender still working for a previous
// capture stops.
void BoardState::startCaptureLocked(Clock::time_point now) {
    m_job = Job::Scanning;
    m_jobStart = now;
    m_transferred = 0;
    ++m_ticket;
    m_changed.notify_all();
}

CommandOutcome BoardState::handle(const BoardRequest &request) {
    std::lock_guard lock(m_mutex);
    CommandOutcome outcome;
    // An outcome without a reply makes the caller treat the board as silent.
    if (m_shutdown || (m_behaviour.silentAfter >= 0 && m_answered >= m_behaviour.silentAfter)) {
        return outcome;
    }
    // The count rises before the reply is built, so the request that reaches silentAfter is still
    // answered. With silentAfter 2, the first two requests get replies and the third gets none.
    ++m_answered;
    if (m_behaviour.silentAfter >= 0 && m_answered >= m_behaviour.silentAfter) {
        // A board that hangs stops its running job with it.
        m_changed.notify_all();
    }
    const auto now = Clock::now();
    settleLocked(now);
    const bool unlocked = unlockedBy(request.password);
    // Failed does not count as running, so a new feed or capture is accepted after a failure.
    const bool running =
        m_job == Job::Scanning || m_job == Job::Transferring || m_job == Job::Feeding;
    switch (request.code) {
    case ShowPassword:
        outcome.showPassword = true;
        outcome.reply = ackReply(ShowPassword, kAckAccepted);
        break;
    case Feed:
        if (!unlocked || m_behaviour.busy || running) {
            outcome.reply = ackReply(Feed, kAckRefused);
            break;
        }
        m_job = Job::Feeding;
        m_jobStart = now;
        outcome.reply = ackReply(Feed, kAckAccepted);
        break;
    case Cancel:
        if (!unlocked) {
            outcome.reply = ackReply(Cancel, kAckRefused);
            break;
        }
        // Cancel on an idle board is still accepted. The ticket only changes when some job,
        // including Failed, was in place.
        if (m_job != Job::Idle) {
            m_job = Job::Idle;
            ++m_ticket;
            m_changed.notify_all();
        }
        outcome.reply = ackReply(Cancel, kAckAccepted);
        break;
    case Capture:
        if (!unlocked || m_behaviour.busy || running) {
            outcome.reply = ackReply(Capture, kAckRefused);
            break;
        }
        // A configured acknowledgement other than accepted is sent instead, and no job starts.
        if (m_behaviour.captureAck != kAckAccepted) {
            outcome.reply = ackReply(Capture, m_behaviour.captureAck);
            break;
        }
        startCaptureLocked(now);
        outcome.capture = CaptureTicket{m_ticket};
        outcome.reply = ackReply(Capture, kAckAccepted);
        break;
    case Model:
        outcome.reply = modelReply(m_behaviour.model);
        break;
    case Status:
        // Busy outranks the password check, and real progress is reported only to an unlocked
        // request.
        if (m_behaviour.busy) {
            outcome.reply = statusReply({3, 0, 0});
        } else if (!unlocked) {
            outcome.reply = statusReply({2, 1, 0});
        } else {
            outcome.reply = statusReply(statusLocked(now));
        }
        break;
    case Info:
        // A locked request gets all-zero info words.
        outcome.reply = infoReply(unlocked ? m_behaviour.info : std::array<std::uint16_t, 4>{});
        break;
    // Unknown codes are refused with their own code echoed back.
    default:
        outcome.reply = ackReply(request.code, kAckRefused);
        break;
    }
    return outcome;
}

// A ticket stays current only while the latest capture is Scanning or Transferring. Feeding, Idle
// and Failed all end it.
bool BoardState::currentLocked(CaptureTicket ticket) const {
    const bool silent = m_behaviour.silentAfter >= 0 && m_answered >= m_behaviour.silentAfter;
    return !m_shutdown && !silent && ticket.id == m_ticket &&
           (m_job == Job::Scanning || m_job == Job::Transferring);
}

bool BoardState::current(CaptureTicket ticket) const {
    std::lock_guard lock(m_mutex);
    return currentLocked(ticket);
}

bool BoardState::waitScanned(CaptureTicket ticket) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto now = Clock::now();
        settleLocked(now);
        if (!currentLocked(ticket)) {
            return false;
        }
        // The wait targets the end of the scan, but wakes at the halfway point when failure is
        // configured so that settleLocked can mark the failure. Spurious wakeups simply loop.
        const auto done = after(m_jobStart, m_behaviour.captureSeconds);
        if (now >= done) {
            return true;
        }
        auto until = done;
        if (m_behaviour.failCapture) {
            until = std::min(until, after(m_jobStart, m_behaviour.captureSeconds / 2));
        }
        m_changed.wait_until(lock, until);
    }
}

bool BoardState::sleepFor(CaptureTicket ticket, std::chrono::milliseconds duration) {
    std::unique_lock lock(m_mutex);
    const auto until = Clock::now() + duration;
    // Returns true only if the whole duration passes with the ticket still current. Every notify
    // rechecks the ticket.
    while (currentLocked(ticket)) {
        if (m_changed.wait_until(lock, until) == std::cv_status::timeout) {
            return currentLocked(ticket);
        }
    }
    return false;
}

void BoardState::setTransferred(CaptureTicket ticket, double fraction) {
    std::lock_guard lock(m_mutex);
    // The first call moves a scan to Transferring; stale tickets are ignored.
    if (currentLocked(ticket)) {
        m_job = Job::Transferring;
        m_transferred = std::clamp(fraction, 0.0, 1.0);
    }
}

void BoardState::finishCapture(CaptureTicket ticket, bool ok) {
    std::lock_guard lock(m_mutex);
    // Unlike currentLocked, this ignores silence and shutdown, so a sender's final result is still
    // recorded for the latest capture.
    if (ticket.id == m_ticket && (m_job == Job::Scanning || m_job == Job::Transferring)) {
        m_job = ok ? Job::Idle : Job::Failed;
        m_changed.notify_all();
    }
}

void BoardState::shutdown() {
    std::lock_guard lock(m_mutex);
    m_shutdown = true;
    m_changed.notify_all();
}

} // namespace r57::boardsim
