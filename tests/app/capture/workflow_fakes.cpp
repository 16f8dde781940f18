/*
 * Implements the out-of-line parts of the workflow fakes. These are the PNG encoding of a plain
 * scan, the image window's recorder, the LAN board's status script and capture thread, and the
 * fixture's ports and end-of-case checks. FakeLan's status queries and its capture thread share
 * state under one mutex. The first Idle status marks the board done at that virtual time and wakes
 * the capture thread, which then writes the image as `delivery` dictates. AbortBoardCapture sets
 * the abort flag and wakes every wait. WorkflowTest wires all the fakes into one set of ports,
 * which each capture() or feed() call hands to a new workflow.
 */
#include "workflow_fakes.h"

#include "album/album_folder.h"

#include "output/byte_sink.h"
#include "output/png_encoder.h"

#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace r57::testing {

namespace fs = std::filesystem;

// Encodes a raster with every pixel (250, 250, 250) through an in-memory sink whose writes always
// succeed. The result is the PNG bytes as a string.
std::string scanPng(int width, int height) {
    struct StringSink final : output::ByteSink {
        bool write(const void *bytes, std::size_t size) override {
            text.append(static_cast<const char *>(bytes), size);
            return true;
        }
        std::string text;
    } sink;
    output::encodePng(image::Raster(width, height, {250, 250, 250}), sink);
    return sink.text;
}

// The album's page count is recorded at show time, as 0 if the album cannot be read. The code and
// strip mode are kept for every scan, but only composed scans are added to `shown`.
void FakeView::showScan(image::ComposedScan scan) {
    if (!album.empty()) {
        const auto contents = album::readAlbum(album);
        albumPagesWhenShown.push_back(contents ? contents->pages.size() : 0);
    }
    lastCode = scan.code;
    stripMode = scan.stripMode;
    if (scan.composed()) {
        shown.push_back(std::to_string(static_cast<int>(scan.loadedWidth)) + "x" +
                        std::to_string(static_cast<int>(scan.loadedHeight)));
    }
}

// An album page announced for any album other than the configured one fails the case.
void FakeView::showingAlbumPage(const std::filesystem::path &shownAlbum, int number) {
    EXPECT_EQ(shownAlbum, album);
    albumPagesAnnounced.push_back(number);
}

int FakeLan::GetBoardStatus(const std::string &, int, int password, ports::BoardStatus &status) {
    std::lock_guard lock(m_mutex);
    ++statusQueries;
    // A lock compares only the low byte of the password. A wrong one answers SeeDetail with
    // PasswordWanted without consuming a scripted status.
    if (lockPassword >= 0 && (password & 0xFF) != lockPassword) {
        status = {ports::BoardState::SeeDetail, ports::BoardDetail::PasswordWanted, 0, 0, 0};
        return 0;
    }
    // The index stops at the last status, so that status repeats for every later query.
    const std::size_t index = std::min<std::size_t>(m_nextStatus++, statuses.size() - 1);
    status = statuses[index];
    // Only the first Idle status marks the board done, recording its virtual time and waking the
    // capture thread.
    if (status.state == ports::BoardState::Idle && !m_done) {
        m_done = true;
        m_doneAtMs = m_clock.ms();
        m_changed.notify_all();
    }
    return 0;
}

// Runs on the workflow's capture thread. It records the password, clears any earlier abort and
// counts itself active until it returns.
int FakeLan::MakeBoardCapture(ports::CaptureThreadParams &params) {
    std::unique_lock lock(m_mutex);
    m_capturePasswords.push_back(params.password);
    m_aborted = false;
    ++m_active;
    const bool locked = lockPassword >= 0 && (params.password & 0xFF) != lockPassword;
    // The acknowledgement is stored atomically with release ordering so a reader on another thread
    // sees it. A wrong password acknowledges 0.
    std::atomic_ref<int>(params.ack).store(locked ? 0 : captureAck, std::memory_order_release);
    // Virtual time moves only while the workflow waits, so poll it.
    const auto waitFor = [&](const std::function<bool()> &ready) {
        // Polls with 200 µs timed waits, because virtual time advances without notifying. The wait
        // returns false once aborted.
        while (!m_aborted && !ready()) {
            m_changed.wait_for(lock, std::chrono::microseconds(200));
        }
        return !m_aborted;
    };
    const fs::path file = params.folder + params.fileName.data();
    const auto write = [&](std::size_t bytes) {
        // Every write truncates the file and writes the first `bytes` bytes, so a half write
        // leaves a cut-off PNG.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << image.substr(0, bytes);
    };
    // -3 stays the result unless a full delivery completes: on a lock, Never, an acknowledgement
    // other than 6, an abort, or Broken.
    int result = -3;
    // When nothing is to be delivered, the first wait holds until the workflow aborts.
    const bool delivering = !locked && delivery != Delivery::Never && captureAck == 6;
    if (waitFor([&] { return delivering && m_done; })) {
        switch (delivery) {
        case Delivery::Whole: {
            // The first half is written at done time, and the rest 300 virtual ms later unless
            // aborted first.
            write(image.size() / 2);
            const long long until = m_clock.ms() + 300;
            if (waitFor([&] { return m_clock.ms() >= until; })) {
                write(image.size());
                result = 0;
            }
            break;
        }
        case Delivery::Late:
            // The whole file is written 500 ms after the done status went out.
            if (waitFor([&] { return m_clock.ms() >= m_doneAtMs + 500; })) {
                write(image.size());
                result = 0;
            }
            break;
        case Delivery::Broken:
            write(image.size() / 2);
            // Half the file is written, and the errno is set to brokenBy, with the result left at
            // -3.
            params.systemError = brokenBy;
            break;
        case Delivery::Never:
            break;
        }
    }
    // Decremented on every path, so activeCaptures returns to 0, which TearDown requires.
    --m_active;
    return result;
}

int FakeLan::AbortBoardCapture(int) {
    std::lock_guard lock(m_mutex);
    m_aborted = true;
    m_changed.notify_all();
    // Returns how many captures were still active when the abort was set.
    return m_active.load();
}

WorkflowTest::WorkflowTest() {
    // Each case starts with the last board command time at 0.
    values.LastBoardCommandTime = 0;
}

// These checks run after every case, so a case that leaves a thread, dialog or received file
// behind fails even if its own expectations passed.
void WorkflowTest::TearDown() {
    EXPECT_TRUE(window.buttonsAttached);
    EXPECT_TRUE(window.keepVisibleTimerRunning);
    EXPECT_FALSE(values.AutoPlayBlocked);
    EXPECT_EQ(lan.activeCaptures(), 0) << "a capture thread was left running";
    EXPECT_FALSE(usb.workerRunning) << "the USB worker was left running";
    EXPECT_FALSE(ui.progressOpen);
    EXPECT_FALSE(fs::exists(dataFolder.path() / usb::BoardImageName)) << "received file left";
}

capture::WorkflowPorts WorkflowTest::ports() {
    // The image window goes in as a pointer, and the other fakes as references, so every workflow
    // built from these ports shares the fixture's fakes.
    return {ui, clock, window, lan, usb, texts, values, dataFolder.path(), &imageWindow};
}

capture::CaptureRequest WorkflowTest::request(capture::ConnectionMode connectMode) {
    capture::CaptureRequest r;
    r.connection =
        capture::BoardConnection{connectMode, "192.168.0.10", 60001, values.BoardPassword};
    r.screenshot = &screen;
    r.tasks.show = true;
    return r;
}

capture::CaptureOutcome WorkflowTest::capture(capture::ConnectionMode connectMode) {
    // Each call builds a new workflow over the same fakes, so script state left by an earlier call
    // in the same case carries over.
    return capture::CaptureWorkflow(ports()).run(request(connectMode));
}

capture::FeedOutcome WorkflowTest::feed(capture::ConnectionMode connectMode) {
    return capture::FeedWorkflow(ports()).run(request(connectMode));
}

// Reads the board's image file from the fake drive's folder.
std::string WorkflowTest::usbImage() const {
    return readBytes(drive.path() / usb::BoardImageName);
}

std::string WorkflowTest::lanImage() const {
    return lan.image;
}

} // namespace r57::testing
