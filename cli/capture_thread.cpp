#include "capture_thread.h"

#include <boardlink.h>

#include <chrono>

namespace r57::cli {

CaptureThread::CaptureThread(CaptureCall call)
    : m_call(std::move(call)), m_folderCapacity(static_cast<int>(m_call.folder.size() + 1)),
      m_fileNameCapacity(static_cast<int>(m_call.fileName.size() + 1)),
      m_fileNameBuffer(m_call.fileName) {
    m_thread = std::thread([this] { run(); });
}

void CaptureThread::run() {
    m_result = cmdMakeBoardCapture_C(m_call.address.c_str(), m_call.localPort, m_call.password,
                                     m_call.folder.c_str(), &m_folderCapacity,
                                     m_fileNameBuffer.data(), &m_fileNameCapacity, &m_ack);
    m_finished.store(true, std::memory_order_release);
}

void CaptureThread::stop() {
    if (!m_thread.joinable()) {
        return;
    }
    // The library registers the reception when the call starts; until then
    // an abort finds nothing, so it is repeated until the call has returned.
    while (!finished()) {
        cmdAbortBoardCaptureReceive(m_call.localPort);
        for (int i = 0; i < 10 && !finished(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    m_thread.join();
}

} // namespace r57::cli
