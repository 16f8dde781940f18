#pragma once
// The mark that hands one slot between the GUI thread, which posts and may
// withdraw a request, and the worker, which serves it. States move
//   free -> pending (GUI posts) -> in service (worker claims) -> free (worker finishes)
//   pending -> free (GUI withdraws)
// by compare-and-exchange, so serving and withdrawing exclude each other. Each
// post starts a new generation, so a stale ticket can never free a later request.
// Release on every change that publishes slot data, acquire on every test.
#include <atomic>
#include <cstdint>
#include <optional>

namespace r57::usb {

class RequestMark {
public:
    using Ticket = std::uint32_t;
    enum class Withdrawal { Withdrawn, InService, AlreadyFree };

    // GUI thread: true when no request is pending or in service.
    bool isFree() const;
    // GUI thread: the slot's data is written; publish it as a new request.
    // Only valid while isFree().
    void post();
    // GUI thread: take back a request the worker has not claimed.
    Withdrawal withdraw();

    // Worker: claim the pending request, if any; the ticket must be finished.
    std::optional<Ticket> claim();
    // Worker: the claimed request is served. A stale ticket changes nothing.
    void finish(Ticket ticket);

private:
    static constexpr std::uint32_t Free = 0;
    static constexpr std::uint32_t Pending = 1;
    static constexpr std::uint32_t InServiceState = 2;
    static constexpr std::uint32_t StateMask = 3;

    std::atomic<std::uint32_t> m_value{0};
};

// Worker: finishes a claimed request when it leaves scope, also on exceptions,
// so that a waiting GUI thread is never left hanging.
class ClaimedRequest {
public:
    ClaimedRequest(RequestMark &mark, RequestMark::Ticket ticket)
        : m_mark(mark), m_ticket(ticket) {}
    ~ClaimedRequest() { m_mark.finish(m_ticket); }
    ClaimedRequest(const ClaimedRequest &) = delete;
    ClaimedRequest &operator=(const ClaimedRequest &) = delete;

private:
    RequestMark &m_mark;
    RequestMark::Ticket m_ticket;
};

} // namespace r57::usb
