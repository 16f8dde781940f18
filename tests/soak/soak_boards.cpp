/*
 * Starts boardsim processes for the soak run. A scan image is written once for all boards to send.
 * Each board's command line joins its own options to the quick defaults. A LAN board counts as
 * ready once its TCP port 60000 accepts, and the USB board once its drive holds a cmd folder. The
 * USB board's drive is emptied at each start, and vanish renames it aside.
 */
#include "soak_boards.h"

#include <algorithm>
#include <thread>

namespace r57::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

fs::path scanPath(const fs::path &folder) {
    return folder / "scan.png";
}

} // namespace

// The fixed seed 7 makes each write produce the same image. Success needs both exit code 0 and the
// file present.
bool writeScanImage(const fs::path &folder) {
    const RunResult run = runProgram({BOARDSIM_PATH, "--scan-size",
                                      std::to_string(ScanWidth) + "x" + std::to_string(ScanHeight),
                                      "--seed", "7", "--write-scan", scanPath(folder).string()});
    return run.exitCode == 0 && fs::exists(scanPath(folder));
}

// Options come in this order: --verbose, then each quick option whose name is absent from own,
// then own as given. For example, own {"--capture-time", "1"} gives --verbose, --image,
// --feed-time 0.05, --connect-timeout 3, then --capture-time 1.
std::vector<std::string> quickBoardOptions(const std::vector<std::string> &own,
                                           const fs::path &folder) {
    const std::vector<std::pair<std::string, std::string>> quick{
        {"--image", scanPath(folder).string()},
        {"--capture-time", "0.05"},
        {"--feed-time", "0.05"},
        {"--connect-timeout", "3"}};
    std::vector<std::string> options{"--verbose"}; // the log tells a finding's story
    for (const auto &[name, value] : quick) {
        if (std::find(own.begin(), own.end(), name) == own.end()) {
            options.insert(options.end(), {name, value});
        }
    }
    options.insert(options.end(), own.begin(), own.end());
    return options;
}

LanBoard::LanBoard(std::string address, std::vector<std::string> options, const fs::path &logFolder)
    : m_address(std::move(address)), m_options(std::move(options)), m_folder(logFolder),
      m_log(logFolder / ("boardsim-" + m_address + ".log")) {
}

// A new BackgroundProgram is made on each call, so the board can be started again. The extra
// options are appended to m_options, so quickBoardOptions treats them as the board's own. The call
// waits up to 30 s for port 60000 on the board's address.
bool LanBoard::start(const std::vector<std::string> &extra) {
    m_program = std::make_unique<BackgroundProgram>();
    std::vector<std::string> argv{BOARDSIM_PATH, "--address", m_address, "--no-broadcast"};
    std::vector<std::string> own = m_options;
    own.insert(own.end(), extra.begin(), extra.end());
    const auto options = quickBoardOptions(own, m_folder);
    argv.insert(argv.end(), options.begin(), options.end());
    return m_program->start(argv, m_log) && waitForTcp(m_address, 60000, 30s);
}

std::string LanBoard::log() const {
    return readBytes(m_log);
}

UsbBoard::UsbBoard(fs::path drive, const fs::path &logFolder)
    : m_drive(std::move(drive)), m_folder(logFolder), m_log(logFolder / "boardsim-usb.log") {
}

std::string UsbBoard::declaration() const {
    return "R-57=" + m_drive.string();
}

// The drive and any earlier .gone folder are removed first, so each start begins on an empty drive
// and nothing from an earlier vanish remains.
bool UsbBoard::start(const std::string &fault, const std::vector<std::string> &extra) {
    m_program.reset(); // stops the earlier board
    std::error_code ignored;
    fs::remove_all(m_drive, ignored);
    fs::remove_all(gone(), ignored);
    fs::create_directories(m_drive, ignored);
    std::vector<std::string> argv{BOARDSIM_PATH, "--usb", declaration()};
    std::vector<std::string> own = extra;
    if (!fault.empty()) {
        own.insert(own.end(), {"--usb-fault", fault});
    }
    const auto options = quickBoardOptions(own, m_folder);
    argv.insert(argv.end(), options.begin(), options.end());
    // Cleared before the start, so vanished() only reports what happened since this start.
    m_vanished = false;
    m_program = std::make_unique<BackgroundProgram>();
    if (!m_program->start(argv, m_log)) {
        return false;
    }
    // Polls every 2 ms, up to 15000 times (at least 30 s), for boardsim to create cmd/.
    for (int i = 0; i < 15000 && !fs::is_directory(m_drive / "cmd"); ++i) {
        std::this_thread::sleep_for(2ms);
    }
    return fs::is_directory(m_drive / "cmd");
}

void UsbBoard::vanish() {
    std::error_code ignored;
    // The folder is renamed rather than deleted, so its contents stay under the .gone name until
    // the next start removes them. A failed rename is ignored, yet the drive still counts as
    // vanished.
    fs::rename(m_drive, gone(), ignored);
    m_vanished = true;
}

// A sibling of the drive, not a child: drive /tmp/x/usb gives /tmp/x/usb.gone.
fs::path UsbBoard::gone() const {
    return m_drive.string() + ".gone";
}

std::string UsbBoard::log() const {
    return readBytes(m_log);
}

} // namespace r57::testing
