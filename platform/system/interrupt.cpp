/*
 * Catches SIGINT and SIGTERM while an Interrupt object exists, setting one flag that requested()
 * reads. The constructor saves the earlier handlers and the destructor puts them back, so objects
 * must end in reverse order of creation.
 */
#include "platform/system/interrupt.h"

#include <atomic>

namespace r57::platform {

namespace {

std::atomic<bool> g_requested{false};
// A lock-free atomic can be stored from inside a signal handler.
static_assert(std::atomic<bool>::is_always_lock_free);

void raiseFlag(int) {
    g_requested.store(true);
}

} // namespace

Interrupt::Interrupt() {
    // Clears a request left over from an earlier object.
    g_requested.store(false);
    struct sigaction action {};
    // sa_flags stays 0, without SA_RESTART, so a blocking call that the signal interrupts returns
    // EINTR.
    action.sa_handler = raiseFlag;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &m_oldInt);
    ::sigaction(SIGTERM, &action, &m_oldTerm);
}

Interrupt::~Interrupt() {
    ::sigaction(SIGINT, &m_oldInt, nullptr);
    ::sigaction(SIGTERM, &m_oldTerm, nullptr);
}

bool Interrupt::requested() const {
    return g_requested.load();
}

} // namespace r57::platform
