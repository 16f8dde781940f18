#pragma once
// The worker that does all file work on the board's drive: one pass every
// pass interval (100 ms in the program) until it is told to terminate. Created, started, terminated
// and destroyed by the GUI thread; the passes run on the worker's own thread.
#include "communication_pass.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace r57::usb {

inline constexpr std::chrono::milliseconds DefaultPassInterval{100};

class CommunicationThread {
public:
    CommunicationThread(ChannelState &state, platform::DriveRoots roots, ports::Clock &clock,
                        std::chrono::milliseconds passInterval = DefaultPassInterval);
    // Runs pass instead of the pass over the board's drive (for tests).
    CommunicationThread(std::function<void()> pass, ports::Clock &clock);
    // Terminates and waits when still running.
    ~CommunicationThread();
    CommunicationThread(const CommunicationThread &) = delete;
    CommunicationThread &operator=(const CommunicationThread &) = delete;

    // Throws std::system_error when no thread can be created.
    void Start();
    // Asks the body to return before its next pass.
    void Terminate();
    // Waits until the body has returned.
    void WaitFor();
    // True once the body has returned after termination was asked.
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    // Passes begun so far, and passes that ended in an exception, for tests.
    long passes() const { return m_passes.load(std::memory_order_acquire); }
    long failedPasses() const { return m_failedPasses.load(std::memory_order_acquire); }

private:
    void Execute();

    std::unique_ptr<CommunicationPass> m_drivePass;
    std::function<void()> m_pass;
    ports::Clock &m_clock;
    std::chrono::milliseconds m_passInterval = DefaultPassInterval;
    std::atomic<bool> m_terminated{false};
    std::atomic<bool> m_finished{false};
    std::atomic<long> m_passes{0};
    std::atomic<long> m_failedPasses{0};
    std::thread m_thread;
};

} // namespace r57::usb
