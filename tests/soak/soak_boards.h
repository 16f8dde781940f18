#pragma once
// The boardsim processes of the soak run: one LAN board per fault
// configuration, each on its own loopback address, and one USB board on a
// drive folder that is started again whenever its fault changes.
#include "child_process.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace r57::testing {

// The scan every board sends, written once into folder (boards then start
// without making it again); true when written.
inline constexpr int ScanWidth = 320;
inline constexpr int ScanHeight = 240;
bool writeScanImage(const std::filesystem::path &folder);

// boardsim's options with short timings and the scan in folder, so that
// hundreds of operations fit in a couple of minutes; an option in own
// replaces the quick one.
std::vector<std::string> quickBoardOptions(const std::vector<std::string> &own,
                                           const std::filesystem::path &folder);

class LanBoard {
public:
    LanBoard(std::string address, std::vector<std::string> options,
             const std::filesystem::path &logFolder);
    const std::string &address() const { return m_address; }
    // Starts the process (again, with extra options after the board's own);
    // true once it takes connections.
    bool start(const std::vector<std::string> &extra = {});
    std::string log() const;

private:
    std::string m_address;
    std::vector<std::string> m_options;
    std::filesystem::path m_folder;
    std::filesystem::path m_log;
    std::unique_ptr<BackgroundProgram> m_program;
};

class UsbBoard {
public:
    UsbBoard(std::filesystem::path drive, const std::filesystem::path &logFolder);
    // "LABEL=DIR" for the drive list.
    std::string declaration() const;
    // Starts a board with this fault ("" none, else boardsim's --usb-fault)
    // and extra options on an emptied drive; true once cmd/ is there.
    bool start(const std::string &fault, const std::vector<std::string> &extra = {});
    // The drive goes away as an unplugged one does: its folder is no more.
    void vanish();
    // Since the last start.
    bool vanished() const { return m_vanished; }
    std::string log() const;

private:
    std::filesystem::path gone() const;

    std::filesystem::path m_drive;
    std::filesystem::path m_folder; // the logs and the scan
    std::filesystem::path m_log;
    bool m_vanished = false;
    std::unique_ptr<BackgroundProgram> m_program;
};

} // namespace r57::testing
