#pragma once
// Fakes for the channel's ports and a board drive folder in a prepared tree.
#include "drive_tree.h"
#include "fake_clock.h"
#include "ports/clock.h"
#include "ports/ui.h"
#include "usb/usb_channel.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace r57::testing {

// Real time each virtual sleep yields in the channel's tests: enough for the
// worker's file work between the GUI side's 10 ms steps.
inline constexpr std::chrono::microseconds kChannelYield{200};

// A scripted user: records messages, and runs a hook on each "process
// pending events" call (the step number starts at 1).
class ScriptUi final : public ports::Ui {
public:
    void showMessage(const std::string &text) override { messages.push_back(text); }
    bool askYesNo(const std::string &) override { return false; }
    std::optional<std::string> askPassword(const std::function<void()> &) override {
        return std::nullopt;
    }
    void processPendingEvents() override {
        ++steps;
        if (onEvents) {
            onEvents(steps);
        }
    }

    void openProgress(ports::ProgressKind, const ports::ProgressView &) override {}
    void updateProgress(const ports::ProgressView &) override {}
    bool takeCancelRequest() override { return false; }
    void closeProgress() override {}

    std::vector<std::string> messages;
    std::function<void(int)> onEvents;
    int steps = 0;
};

// A board drive: a simulated drive folder labelled R-57 with cmd/ in it,
// beside a prepared mount table that holds no removable drives.
class BoardFolder {
public:
    BoardFolder();
    platform::DriveRoots roots() const { return m_roots; }
    std::string root() const { return m_rootPath; }
    std::string cmd() const { return m_rootPath + "cmd/"; }
    std::string file(const char *name) const { return cmd() + name; }
    void setHidden(bool hidden) const;
    bool hidden() const;
    void write(const char *name, const std::vector<std::uint8_t> &bytes) const;
    std::optional<std::vector<std::uint8_t>> read(const char *name) const;
    bool exists(const char *name) const { return std::filesystem::exists(file(name)); }

private:
    DriveTree m_tree;
    std::string m_rootPath;
    platform::DriveRoots m_roots;
};

} // namespace r57::testing
