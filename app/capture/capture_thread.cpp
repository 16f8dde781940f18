/*
 * Runs the blocking LAN capture call on a worker thread, whose completion flag and result are
 * atomics read from the GUI thread. start abandons any earlier call, stores a fresh parameter
 * block, launches the thread and waits until it has begun. abandon repeats the abort until the
 * call returns, then joins.
 */
#include "capture_thread.h"

#include <chrono>
#include <system_error>

namespace r57::capture {

bool CaptureThread::start(std::shared_ptr<ports::CaptureThreadParams> params) {
    abandon();
    m_params = std::move(params);
    // The flags are reset before the thread exists, so finished() never reports a previous call's
    // end.
    m_finished.store(false, std::memory_order_release);
    m_result.store(0, std::memory_order_release);
    try {
        // The thread holds its own share of the block.
        m_running.store(false, std::memory_order_release);
        m_thread = std::thread([this, params = m_params] {
            m_running.store(true, std::memory_order_release);
            m_running.notify_one();
            m_result.store(m_lan.MakeBoardCapture(*params), std::memory_order_release);
            m_finished.store(true, std::memory_order_release);
        });
        // The wait for the board's answer starts once the call is under way.
        m_running.wait(false, std::memory_order_acquire);
    } catch (const std::system_error &) {
        m_finished.store(true, std::memory_order_release);
        // -3 is the result recorded when no thread could be made. finished is set so that anything
        // polling it sees the call as over.
        m_result.store(-3, std::memory_order_release);
        return false;
    }
    return true;
}

void CaptureThread::abandon() {
    if (!m_thread.joinable()) {
        return;
    }
    while (!finished()) {
        m_lan.AbortBoardCapture(m_params->localPort);
        // Each round allows up to 100 ms (10 x 10 ms) for the call to return before aborting
        // again.
        for (int i = 0; i < 10 && !finished(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    m_thread.join();
}

void CaptureThread::join() {
    // Joins only a finished call, so this never blocks the GUI thread.
    if (m_thread.joinable() && finished()) {
        m_thread.join();
    }
}

} // namespace r57::capture
