#pragma once
// What r57cli's end-to-end tests share: boardsim as a LAN or USB board, and
// r57cli run as a process with its output kept.
#include "child_process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>
#include <vector>

namespace r57::testing::cli {

// The tests take these with the namespace.
using r57::testing::BackgroundProgram;
using r57::testing::readBytes;
using r57::testing::runProgram;
using r57::testing::RunResult;
using r57::testing::TempFolder;
namespace fs = std::filesystem;

// Small scans keep the sanitizer runs quick.
inline const std::vector<std::string> kImageOptions{"--scan-size", "640x480", "--seed", "7"};

// One boardsim serving a board on address for the length of a test.
class SimulatedBoard {
public:
    SimulatedBoard(const std::string &address, std::vector<std::string> options) {
        std::vector<std::string> argv{BOARDSIM_PATH, "--address", address, "--no-broadcast"};
        if (std::find(options.begin(), options.end(), "--capture-time") == options.end()) {
            argv.insert(argv.end(), {"--capture-time", "1"});
        }
        argv.insert(argv.end(), kImageOptions.begin(), kImageOptions.end());
        argv.insert(argv.end(), options.begin(), options.end());
        m_log = m_logs.path() / "boardsim.log";
        m_program.start(argv, m_log);
        m_ready = r57::testing::waitForTcp(address, 60000, std::chrono::seconds(30));
    }
    ~SimulatedBoard() { stop(); }
    bool ready() const { return m_ready; }
    int stop() { return m_program.stop(); }
    std::string log() const { return readBytes(m_log); }

private:
    TempFolder m_logs;
    fs::path m_log;
    BackgroundProgram m_program;
    bool m_ready = false;
};

inline RunResult cli(std::vector<std::string> args) {
    args.insert(args.begin(), R57CLI_PATH);
    return runProgram(args, std::chrono::seconds(120));
}

inline std::string expectedImage(const TempFolder &folder) {
    const fs::path file = folder.path() / "expected.png.ref";
    std::vector<std::string> argv{BOARDSIM_PATH, "--write-scan", file.string()};
    argv.insert(argv.end(), kImageOptions.begin(), kImageOptions.end());
    EXPECT_EQ(runProgram(argv).exitCode, 0);
    return readBytes(file);
}

// A projector screenshot for the captures, outside the folders the tests list.
inline const std::string &screenshotFile() {
    static TempFolder folder;
    static const std::string file = [] {
        const std::string path = (folder.path() / "screen.png").string();
        EXPECT_EQ(
            runProgram({BOARDSIM_PATH, "--write-scan", path, "--scan-size", "320x240"}).exitCode,
            0);
        return path;
    }();
    return file;
}

inline nlohmann::json lastJson(const RunResult &run) {
    const auto start = run.out.rfind('{');
    return start == std::string::npos ? nlohmann::json()
                                      : nlohmann::json::parse(run.out.substr(start));
}

// The system's message stands on a line of its own (progress lines may come first).
inline bool hasLine(const std::string &text, const std::string &line) {
    return text.rfind(line + "\n", 0) == 0 || text.find("\n" + line + "\n") != std::string::npos;
}

inline std::string describe(const RunResult &run) {
    return "exit " + std::to_string(run.exitCode) + "\nstdout:\n" + run.out + "\nstderr:\n" +
           run.err;
}

// The USB board: boardsim serves a folder that stands for its drive, and
// r57cli finds it among the removable drives through R57_SIMULATED_DRIVES.
class UsbBoard {
public:
    // drive: a folder that outlives the board (a drive plugged in again), or
    // none for a folder of its own.
    explicit UsbBoard(std::vector<std::string> options,
                      const std::vector<std::string> &image = kImageOptions, fs::path drive = {}) {
        m_drive = drive.empty() ? m_folder.path() / "drive" : drive;
        fs::create_directories(m_drive);
        std::vector<std::string> argv{BOARDSIM_PATH, "--usb", "R-57=" + m_drive.string()};
        if (std::find(options.begin(), options.end(), "--capture-time") == options.end()) {
            argv.insert(argv.end(), {"--capture-time", "1"});
        }
        argv.insert(argv.end(), image.begin(), image.end());
        argv.insert(argv.end(), options.begin(), options.end());
        m_program.start(argv, m_folder.path() / "boardsim.log");
        for (int i = 0; i < 300 && !fs::is_directory(m_drive / "cmd"); ++i) {
            ::usleep(100000);
        }
        ::setenv("R57_SIMULATED_DRIVES", ("R-57=" + m_drive.string()).c_str(), 1);
    }
    ~UsbBoard() {
        ::unsetenv("R57_SIMULATED_DRIVES");
        m_program.stop();
    }
    bool ready() const { return fs::is_directory(m_drive / "cmd"); }
    std::string log() const { return readBytes(m_folder.path() / "boardsim.log"); }
    const fs::path &drive() const { return m_drive; }

private:
    TempFolder m_folder;
    fs::path m_drive;
    BackgroundProgram m_program;
};

} // namespace r57::testing::cli
