#pragma once
// The board's working state: which job runs, its progress, the password
// lock. Shared by the command server (any thread) and the image sender
// thread; every member function locks, so all may be called from any thread.
#include "board_behaviour.h"
#include "board_reply.h"
#include "board_request.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>

namespace r57::boardsim {

using Clock = std::chrono::steady_clock;

// One accepted capture; the image sender works for it while it is current.
struct CaptureTicket {
    std::uint64_t id = 0;
};

struct CommandOutcome {
    std::optional<BoardReply> reply;      // empty: the board stays silent
    std::optional<CaptureTicket> capture; // set when a capture was accepted
    bool showPassword = false;            // the board puts its password on its display
};

class BoardState {
public:
    explicit BoardState(BoardBehaviour behaviour);

    const BoardBehaviour &behaviour() const { return m_behaviour; }

    CommandOutcome handle(const BoardRequest &request);
    // Discovery answers stop with the board's commands when it falls silent.
    bool answering() const;

    // Image sender side. Each wait returns false as soon as the ticket is no
    // longer current (cancelled, failed) or the board shuts down.
    bool waitScanned(CaptureTicket ticket);
    bool sleepFor(CaptureTicket ticket, std::chrono::milliseconds duration);
    bool current(CaptureTicket ticket) const;
    void setTransferred(CaptureTicket ticket, double fraction);
    // ok false: the board reports failure (state 2 detail 2).
    void finishCapture(CaptureTicket ticket, bool ok);

    void shutdown();

private:
    enum class Job { Idle, Scanning, Transferring, Feeding, Failed };

    BoardStatus statusLocked(Clock::time_point now);
    void settleLocked(Clock::time_point now);
    bool currentLocked(CaptureTicket ticket) const;
    bool unlockedBy(std::uint8_t password) const;
    void startCaptureLocked(Clock::time_point now);

    const BoardBehaviour m_behaviour;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    Job m_job = Job::Idle;
    Clock::time_point m_jobStart{};
    double m_transferred = 0.0;
    std::uint64_t m_ticket = 0;
    int m_answered = 0;
    bool m_shutdown = false;
};

} // namespace r57::boardsim
