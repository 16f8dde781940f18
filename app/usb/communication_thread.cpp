#include "communication_thread.h"

namespace r57::usb {

using namespace std::chrono_literals;

TCommunicationThread::TCommunicationThread(ChannelState &state, platform::DriveRoots roots,
                                           ports::Clock &clock)
    : m_pass(state, std::move(roots), clock), m_clock(clock) {
}

TCommunicationThread::~TCommunicationThread() {
    Terminate();
    WaitFor();
}

void TCommunicationThread::Start() {
    if (!m_thread.joinable()) {
        m_thread = std::thread([this] { Execute(); });
    }
}

void TCommunicationThread::Terminate() {
    m_terminated.store(true, std::memory_order_release);
}

void TCommunicationThread::WaitFor() {
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void TCommunicationThread::Execute() {
    try {
        while (!m_terminated.load(std::memory_order_acquire)) {
            m_passes.fetch_add(1, std::memory_order_acq_rel);
            m_pass.run();
            m_clock.sleepFor(100ms);
        }
    } catch (...) {
        // A failed pass ends the worker; it stays ended until it is stopped.
    }
    m_finished.store(true, std::memory_order_release);
}

} // namespace r57::usb
