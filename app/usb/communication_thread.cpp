/*
 * Runs a pass function on a dedicated thread, with a sleep after each pass, until Terminate is
 * seen, counting passes begun and passes that threw. The drive constructor owns a
 * CommunicationPass and wraps its run in the pass function; the other takes any function and keeps
 * the default interval. The destructor terminates and joins, so destroying the object blocks until
 * the current pass and its sleep end.
 */
#include "communication_thread.h"

#include <cstdio>
#include <exception>

namespace r57::usb {

using namespace std::chrono_literals;

CommunicationThread::CommunicationThread(ChannelState &state, platform::DriveRoots roots,
                                         ports::Clock &clock,
                                         std::chrono::milliseconds passInterval)
    : m_drivePass(std::make_unique<CommunicationPass>(state, std::move(roots), clock)),
      m_pass([pass = m_drivePass.get()] { pass->run(); }), m_clock(clock),
      m_passInterval(passInterval) {
}

CommunicationThread::CommunicationThread(std::function<void()> pass, ports::Clock &clock)
    : m_pass(std::move(pass)), m_clock(clock) {
}

CommunicationThread::~CommunicationThread() {
    Terminate();
    WaitFor();
}

void CommunicationThread::Start() {
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { Execute(); });
    }
}

void CommunicationThread::Terminate() {
    m_terminated.store(true, std::memory_order_release);
}

void CommunicationThread::WaitFor() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CommunicationThread::Execute() {
    while (!m_terminated.load(std::memory_order_acquire)) {
        m_passes.fetch_add(1, std::memory_order_acq_rel);
        // One failed pass (a file system error, an allocation) must not end
        // the worker for the rest of the capture: the next pass tries again.
        try {
            m_pass();
        } catch (const std::exception &e) {
            m_failedPasses.fetch_add(1, std::memory_order_acq_rel);
            std::fprintf(stderr, "USB channel: a pass over the board drive failed: %s\n", e.what());
        } catch (...) {
            m_failedPasses.fetch_add(1, std::memory_order_acq_rel);
            std::fprintf(stderr, "USB channel: a pass over the board drive failed\n");
        }
        // Termination is checked only after this sleep, so stopping can take up to one pass plus
        // one interval.
        m_clock.sleepFor(m_passInterval);
    }
    m_finished.store(true, std::memory_order_release);
}

} // namespace r57::usb
