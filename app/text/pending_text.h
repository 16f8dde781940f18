#pragma once
// Text recognition of one screenshot running on a thread of its own, so that a capture is shown
// and saved as images at once while its words come later. Whoever needs the words (a PDF save,
// an album page) waits for them or asks to be told. Any thread; destroying it cancels the
// recognition and waits for its thread.
#include "text/text_recognition.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace r57::text {

class PendingText {
public:
    // Starts recognising `screenshot` (kept until the recognition ends).
    static std::shared_ptr<PendingText> start(std::shared_ptr<const image::Raster> screenshot,
                                              RecognitionSettings settings);
    // Words known already (read back from an album page).
    static std::shared_ptr<PendingText> finished(ScreenshotText text);

    ~PendingText();
    PendingText(const PendingText &) = delete;
    PendingText &operator=(const PendingText &) = delete;

    bool ready() const;
    // Waits until the recognition ended; `keepWaiting`, when given, is asked about every 50 ms
    // and a false answer ends the wait early (the recognition goes on). True once ended.
    bool wait(const std::function<bool()> &keepWaiting = {}) const;
    // Asks the recogniser to stop; it ends soon as Cancelled.
    void cancel();

    // Once ready (and in whenDone's calls): how it ended, and the words with the screenshot's
    // size (none unless Ok).
    RecognitionResult result() const;
    std::optional<ScreenshotText> text() const;

    // `done` is called once the recognition ended: at once on the calling thread when it has,
    // else on the recognition's thread. It must not destroy this object.
    void whenDone(std::function<void(const PendingText &)> done);

private:
    PendingText() = default;
    void finish(RecognitionResult result);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_ended;
    bool m_ready = false;     // the result is in and everyone waiting for it was told
    bool m_hasResult = false; // the result is in
    RecognitionResult m_result;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::function<void(const PendingText &)>> m_done;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

} // namespace r57::text
