#pragma once
// Fakes for the workflows' ports: a virtual clock, a scripted user, a LAN
// board and a USB board, and a fixture that checks after every case that the
// main window is back and nothing is left running.
#include "capture/capture_workflow.h"
#include "capture/feed_workflow.h"
#include "capture/headless_main_window.h"
#include "fake_clock.h"
#include "ports/usb_protocol.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace r57::testing {

// A board scan as the board sends it: a plain PNG of that size.
std::string scanPng(int width, int height);

// The user: answers password entries from a list ("show" presses the
// show-password button first), presses Cancel at a given poll, and records
// messages and what the progress dialogs showed.
class ScriptUi final : public ports::Ui {
public:
    void showMessage(const std::string &text) override { messages.push_back(text); }
    bool askYesNo(const std::string &) override { return false; }
    std::optional<std::string> askPassword(const std::function<void()> &showPassword) override {
        ++passwordEntries;
        while (!passwords.empty() && passwords.front() == "show") {
            passwords.pop_front();
            showPassword();
            if (afterShowPassword) {
                afterShowPassword();
            }
        }
        if (passwords.empty()) {
            return std::nullopt;
        }
        std::string text = passwords.front();
        passwords.pop_front();
        return text;
    }
    void processPendingEvents() override {}
    bool stopRequested() const override { return stop && stop(); }
    void openProgress(ports::ProgressKind kind, const ports::ProgressView &view) override {
        EXPECT_FALSE(progressOpen);
        progressOpen = true;
        progressKinds.push_back(kind);
        views.push_back(view);
    }
    void updateProgress(const ports::ProgressView &view) override {
        EXPECT_TRUE(progressOpen);
        views.push_back(view);
    }
    bool takeCancelRequest() override { return ++cancelPolls == cancelAtPoll; }
    void closeProgress() override { progressOpen = false; }

    std::deque<std::string> passwords;
    std::function<void()> afterShowPassword;
    // A terminal's interrupt, when it holds.
    std::function<bool()> stop;
    int cancelAtPoll = -1;
    int cancelPolls = 0;
    int passwordEntries = 0;
    bool progressOpen = false;
    std::vector<std::string> messages;
    std::vector<ports::ProgressKind> progressKinds;
    std::vector<ports::ProgressView> views;
};

// How the fake LAN board delivers its image once it has finished scanning.
enum class Delivery {
    Whole,  // half the file, then the rest a little later (virtual time)
    Late,   // the whole file 500 ms after the board reported state 0
    Never,  // no connection back: the reception waits until abandoned
    Broken, // half the file, then the stream fails
};

// A LAN board. Statuses are taken one per query (the last one repeats);
// a password lock answers state 2 detail 1 until a query carries it.
class FakeLan final : public ports::LanBoardChannel {
public:
    explicit FakeLan(FakeClock &clock) : m_clock(clock) {}

    int GetBoardExistance(const std::string &) override {
        std::lock_guard lock(m_mutex);
        ++existenceQueries;
        return present && (goneAfterQueries < 0 || existenceQueries <= goneAfterQueries) ? 0 : -1;
    }
    int GetBoardStatus(const std::string &, int, int password, ports::BoardStatus &status) override;
    int GetBoardInfo(const std::string &, int, int, std::array<int, 4> &values) override {
        values = info;
        return 0;
    }
    int GetBoardType(const std::string &, int, std::string &out) override {
        if (!model.empty()) {
            out = model;
        }
        return 0;
    }
    int MakeBoardShowPassword(const std::string &, int) override {
        ++showPasswordRequests;
        return 0;
    }
    int MakeBoardFeed(const std::string &, int, int, int &ack) override {
        ++feeds;
        ack = feedAck;
        return 0;
    }
    int MakeBoardCancel(const std::string &, int, int) override {
        ++cancels;
        return 0;
    }
    int MakeBoardCapture(ports::CaptureThreadParams &params) override;
    int AbortBoardCapture(int) override;

    // Starts the status script and the counters again (the other settings stay).
    void restart() {
        std::lock_guard lock(m_mutex);
        m_nextStatus = 0;
        m_done = false;
        lockPassword = -1;
        captureAck = feedAck = 6;
        existenceQueries = statusQueries = showPasswordRequests = feeds = cancels = 0;
    }
    int activeCaptures() const { return m_active.load(); }
    std::vector<int> capturePasswords() const {
        std::lock_guard lock(m_mutex);
        return m_capturePasswords;
    }

    // The script.
    bool present = true;
    int goneAfterQueries = -1;
    std::vector<ports::BoardStatus> statuses{
        {ports::BoardState::Working, ports::BoardDetail::NoDetail, 0, 0, 0},
        {ports::BoardState::Working, ports::BoardDetail::NoDetail, 0, 0, 0},
        {ports::BoardState::Idle, ports::BoardDetail::NoDetail, 0, 0, 100}};
    int lockPassword = -1;
    int captureAck = 6;
    int feedAck = 6;
    Delivery delivery = Delivery::Whole;
    int brokenBy = 0; // Broken: the errno the library leaves (0: the stream broke)
    // Tall enough for the strips its values ask for: 20 + 1728 + 40 rows.
    std::string image = scanPng(200, 1788);
    std::array<int, 4> info{10, 20, 30, 40};
    std::string model = "R-57S";

    // What the board saw.
    int existenceQueries = 0;
    int statusQueries = 0;
    int showPasswordRequests = 0;
    int feeds = 0;
    int cancels = 0;

private:
    FakeClock &m_clock;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_aborted = false;
    std::size_t m_nextStatus = 0;
    bool m_done = false; // a status of state 0 went out
    long long m_doneAtMs = 0;
    std::vector<int> m_capturePasswords;
    std::atomic<int> m_active{0};
};

// A USB board: the drive, the answers the progress polls get (a percentage,
// or Result), the result record and the command files written.
class FakeUsb final : public ports::UsbBoardChannel {
public:
    static constexpr int Result = -1;

    explicit FakeUsb(std::filesystem::path root) : m_root(std::move(root)) {}

    bool FindBoardDrive(std::string &root) override {
        if (!drivePresent()) {
            return false;
        }
        root = m_root.string() + "/";
        return true;
    }
    bool CheckBoardDrive() override {
        std::string root;
        return FindBoardDrive(root);
    }
    bool GetBoardDriveLetter(std::string &root) override { return FindBoardDrive(root); }
    bool DeleteCommandFile(const std::string &) override { return ++deletes > 0; }
    bool DeleteResultFile(const std::string &) override { return ++deletes > 0; }
    bool DeleteProgressFile(const std::string &) override { return ++deletes > 0; }
    bool StartCommunicationThread() override {
        if (workerRunning) {
            return false;
        }
        workerRunning = true;
        return true;
    }
    bool StopCommunicationThread() override {
        const bool was = workerRunning;
        workerRunning = false;
        return was;
    }
    int SendBoardCommand(std::uint8_t command, int, bool) override {
        EXPECT_TRUE(workerRunning) << "commands go through the worker";
        commands.push_back(command);
        return command == usb::BoardCommandCancel ? cancelResult : sendResult;
    }
    int ReadBoardResponse() override {
        ++responseReads;
        if (answers.empty()) {
            return usb::ResponseNothing;
        }
        const int answer = answers.front();
        answers.pop_front();
        if (answer == Result) {
            if (imageWithResult) {
                // As the board does: the image first, then the result.
                std::ofstream(m_root / "GBImage.png", std::ios::binary) << *imageWithResult;
            }
            return usb::ResponseResult;
        }
        m_progress = answer;
        return usb::ResponseProgress;
    }
    ports::UsbResultRecord GetBoardResult() override { return result; }
    int GetBoardProgress() override { return m_progress; }
    void ReadBoardVolumeStart() override {}

    bool drivePresent() const {
        return present && (vanishAfterReads < 0 || responseReads < vanishAfterReads);
    }

    bool present = true;
    int vanishAfterReads = -1; // the drive goes once this many answers were read
    std::deque<int> answers{30, 70, Result};
    ports::UsbResultRecord result{0x01234567, 0, 0, 100, 0, 50, 7, 0, 0, 'S'};
    int sendResult = usb::ChannelServed;
    int cancelResult = usb::ChannelServed;
    // What the board writes as its image just before its result, if anything.
    std::optional<std::string> imageWithResult;

    bool workerRunning = false;
    int responseReads = 0;
    int deletes = 0;
    std::vector<std::uint8_t> commands;

private:
    std::filesystem::path m_root;
    int m_progress = 0;
};

// A screenshot source that gives a small raster (or an empty one) or declines.
class FakeScreen final : public ports::ScreenSource {
public:
    bool CaptureProjectorDisplay(image::Raster &screenshot) override {
        ++captures;
        if (!give) {
            return false;
        }
        screenshot = empty ? image::Raster() : picture.empty() ? image::Raster(4, 3) : picture;
        return true;
    }
    bool give = true;
    bool empty = false;
    image::Raster picture; // given when set
    int captures = 0;
};

// The image window: records each composed scan shown as "WIDTHxHEIGHT" of
// the board's file, with its strip mode.
class FakeView final : public capture::ScanView {
public:
    void showScan(image::ComposedScan scan) override;
    void showingAlbumPage(const std::filesystem::path &album, int number) override;
    void showingText(const std::shared_ptr<text::PendingText> &pending) override { text = pending; }
    std::vector<std::string> shown;
    std::optional<bool> stripMode;
    int lastCode = 1;
    // Set: the pages this album held each time a scan was shown.
    std::filesystem::path album;
    std::vector<std::size_t> albumPagesWhenShown;
    std::vector<int> albumPagesAnnounced;
    std::shared_ptr<text::PendingText> text; // the recognition handed over last
};

class WorkflowTest : public ::testing::Test {
protected:
    WorkflowTest();
    // After every case: buttons attached, keepVisibleTimer running, AutoPlay free, no
    // capture thread, USB worker or progress dialog left, no received file.
    void TearDown() override;

    capture::WorkflowPorts ports();
    capture::CaptureRequest request(capture::ConnectionMode connectMode);
    capture::CaptureOutcome
    capture(capture::ConnectionMode connectMode = capture::ConnectionMode::Network);
    capture::FeedOutcome
    feed(capture::ConnectionMode connectMode = capture::ConnectionMode::Network);
    std::string lanImage() const;
    std::string usbImage() const;

    config::IniSettings texts;
    FakeClock clock;
    ScriptUi ui;
    capture::HeadlessMainWindow window;
    FakeLan lan{clock};
    TempFolder dataFolder;
    TempFolder drive;
    FakeUsb usb{drive.path()};
    FakeScreen screen;
    capture::WorkingValues values;
    FakeView imageWindow;
    // What the image window showed: one "WIDTHxHEIGHT" per composed scan.
    const std::vector<std::string> &opened = imageWindow.shown;
    const std::optional<bool> &stripMode = imageWindow.stripMode;
};

} // namespace r57::testing
