/*
 * Packs a two-bit state and a generation counter into one atomic word: the low two bits hold free,
 * pending or in service, and the upper 30 count posts. Claim and withdraw race through
 * compare-and-exchange loops that retry only while the state is still pending. Finish succeeds
 * only against the exact word the claim produced.
 */
#include "request_mark.h"

namespace r57::usb {

bool RequestMark::isFree() const {
    return (m_value.load(std::memory_order_acquire) & StateMask) == Free;
}

void RequestMark::post() {
    // Only the GUI thread leaves the free state, so a plain store is enough.
    const std::uint32_t current = m_value.load(std::memory_order_relaxed);
    // Adding StateMask + 1 (4) bumps the generation: a free word 8 (generation 2) becomes 12 |
    // Pending = 13, generation 3. The counter wraps after 2^30 posts.
    const std::uint32_t generation = (current & ~StateMask) + (StateMask + 1);
    m_value.store(generation | Pending, std::memory_order_release);
}

RequestMark::Withdrawal RequestMark::withdraw() {
    std::uint32_t current = m_value.load(std::memory_order_acquire);
    while ((current & StateMask) == Pending) {
        if (m_value.compare_exchange_weak(current, (current & ~StateMask) | Free,
                                          std::memory_order_acq_rel, std::memory_order_acquire)) {
            return Withdrawal::Withdrawn;
        }
    }
    return (current & StateMask) == InServiceState ? Withdrawal::InService
                                                   : Withdrawal::AlreadyFree;
}

std::optional<RequestMark::Ticket> RequestMark::claim() {
    std::uint32_t current = m_value.load(std::memory_order_acquire);
    while ((current & StateMask) == Pending) {
        const std::uint32_t claimed = (current & ~StateMask) | InServiceState;
        if (m_value.compare_exchange_weak(current, claimed, std::memory_order_acq_rel,
                                          std::memory_order_acquire)) {
            return claimed;
        }
    }
    return std::nullopt;
}

void RequestMark::finish(Ticket ticket) {
    std::uint32_t expected = ticket;
    // No retry loop is needed: if the word differs, the ticket is stale and nothing changes.
    m_value.compare_exchange_strong(expected, (ticket & ~StateMask) | Free,
                                    std::memory_order_acq_rel, std::memory_order_acquire);
}

} // namespace r57::usb
