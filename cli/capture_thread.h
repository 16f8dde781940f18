#pragma once
// The LAN capture: cmdMakeBoardCapture_C on a thread of its own, which
// blocks until the board's image has arrived or the reception is abandoned.
// Owned and driven by the main thread; the thread only runs the library
// call. Whatever happens, the destructor abandons the reception on the
// local port and joins the thread, so neither outlives the command.
#include <atomic>
#include <string>
#include <thread>

namespace r57::cli {

struct CaptureCall {
    std::string address;
    int localPort = 60001;
    int password = 0;
    std::string folder;   // ends in "/"
    std::string fileName; // inside folder
};

class CaptureThread {
public:
    explicit CaptureThread(CaptureCall call);
    ~CaptureThread() { stop(); }
    CaptureThread(const CaptureThread &) = delete;
    CaptureThread &operator=(const CaptureThread &) = delete;

    // The library call has returned.
    bool finished() const { return m_finished.load(std::memory_order_acquire); }
    // Abandons the reception (if any) and joins. Safe to call again.
    void stop();

    // Valid after stop() (or once finished() and stop()).
    int result() const { return m_result; }
    int acknowledge() const { return m_ack; }

private:
    void run();

    CaptureCall m_call;
    int m_folderCapacity;
    int m_fileNameCapacity;
    std::string m_fileNameBuffer;
    int m_result = 0;
    int m_ack = 0; // written by the library on the thread; read after the join
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace r57::cli
