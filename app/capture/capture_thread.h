#pragma once
// The LAN capture thread: runs the board library's capture call, which
// blocks until the image has arrived or the reception is abandoned. The
// capture handler owns this object on the GUI thread and co-owns the
// parameter block with the thread. Every ending path abandons the reception
// through the library and joins, so the thread never outlives the handler.
#include "ports/board_channel.h"

#include <atomic>
#include <memory>
#include <thread>

namespace r57::capture {

class CaptureThread {
public:
    explicit CaptureThread(ports::LanBoardChannel &lan) : m_lan(lan) {}
    ~CaptureThread() { abandon(); }
    CaptureThread(const CaptureThread &) = delete;
    CaptureThread &operator=(const CaptureThread &) = delete;

    // Starts the call with params; false when no thread could be made.
    // Abandons a previous call first.
    bool start(std::shared_ptr<ports::CaptureThreadParams> params);
    // A call was started and not yet joined.
    bool started() const { return m_thread.joinable(); }
    // The library call has returned.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // The call's result, once finished(): 0 the image is complete.
    int result() const { return m_result.load(std::memory_order_acquire); }
    // Abandons the reception (repeating the abort until the call has
    // returned, since an abort is not remembered for a call that has not
    // registered yet) and joins. Safe to call again.
    void abandon();
    // Joins a call that has finished.
    void join();

private:
    ports::LanBoardChannel &m_lan;
    std::shared_ptr<ports::CaptureThreadParams> m_params;
    std::atomic<bool> m_running{false}; // the thread has begun
    std::atomic<bool> m_finished{false};
    std::atomic<int> m_result{0};
    std::thread m_thread;
};

} // namespace r57::capture
