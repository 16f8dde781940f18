/*
 * Runs recogniseWords on a thread the object owns and hands the result to waiters and callbacks.
 * finish() stores the result under m_mutex and calls queued callbacks with the lock released. Only
 * then does it set m_ready and wake wait(). So every callback queued before m_ready runs once on
 * the finishing thread, and a wait ends only after those callbacks.
 */
#include "text/pending_text.h"

#include <chrono>

namespace r57::text {

std::shared_ptr<PendingText> PendingText::start(std::shared_ptr<const image::Raster> screenshot,
                                                RecognitionSettings settings) {
    std::shared_ptr<PendingText> pending(new PendingText);
    // With no screenshot the object is finished at once with a default result, whose status is
    // Failed.
    if (!screenshot) {
        pending->finish({});
        return pending;
    }
    pending->m_width = screenshot->width();
    pending->m_height = screenshot->height();
    // The thread holds a raw pointer; the destructor joins the thread, so the object outlives that
    // use.
    PendingText *self = pending.get();
    pending->m_thread =
        std::thread([self, shot = std::move(screenshot), settings = std::move(settings)]() mutable {
            RecognitionResult result = recogniseWords(*shot, settings, &self->m_cancel);
            // The screenshot is released before callbacks run, so it is not held while they work.
            shot.reset();
            self->finish(std::move(result));
        });
    return pending;
}

std::shared_ptr<PendingText> PendingText::finished(ScreenshotText text) {
    std::shared_ptr<PendingText> pending(new PendingText);
    pending->m_width = text.width;
    pending->m_height = text.height;
    RecognitionResult result;
    result.status = RecognitionStatus::Ok;
    result.words = std::move(text.words);
    pending->finish(std::move(result));
    return pending;
}

PendingText::~PendingText() {
    // Cancelling first makes a running recognition stop soon, so the join does not wait for a full
    // pass.
    m_cancel = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void PendingText::finish(RecognitionResult result) {
    std::unique_lock lock(m_mutex);
    m_result = std::move(result);
    m_hasResult = true;
    // Those told have been told before a wait ends; one that asks meanwhile is told too.
    while (!m_done.empty()) {
        std::vector<std::function<void(const PendingText &)>> done;
        done.swap(m_done);
        lock.unlock();
        for (const auto &call : done) {
            call(*this);
        }
        lock.lock();
    }
    m_ready = true;
    lock.unlock();
    m_ended.notify_all();
}

bool PendingText::ready() const {
    const std::lock_guard lock(m_mutex);
    return m_ready;
}

bool PendingText::wait(const std::function<bool()> &keepWaiting) const {
    std::unique_lock lock(m_mutex);
    while (!m_ready) {
        if (!keepWaiting) {
            m_ended.wait(lock);
            continue;
        }
        if (m_ended.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_ready; })) {
            break;
        }
        // The lock is dropped while keepWaiting runs, so it may call this object's other methods
        // without deadlock.
        lock.unlock();
        const bool goOn = keepWaiting();
        lock.lock();
        if (!goOn) {
            return m_ready;
        }
    }
    return true;
}

void PendingText::cancel() {
    m_cancel = true;
}

RecognitionResult PendingText::result() const {
    const std::lock_guard lock(m_mutex);
    return m_result;
}

std::optional<ScreenshotText> PendingText::text() const {
    const std::lock_guard lock(m_mutex);
    // This tests m_hasResult rather than m_ready, so callbacks run inside finish() already see the
    // words.
    if (!m_hasResult || m_result.status != RecognitionStatus::Ok) {
        return std::nullopt;
    }
    return ScreenshotText{m_width, m_height, m_result.words};
}

void PendingText::whenDone(std::function<void(const PendingText &)> done) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_ready) {
            m_done.push_back(std::move(done));
            return;
        }
    }
    done(*this);
}

} // namespace r57::text
