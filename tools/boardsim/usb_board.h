#pragma once
// The board as a USB drive: a folder stands for the drive, and cmd/ in it
// carries the files. The board acts only while cmd/ is hidden (the PC has
// handed it the turn): it takes a command from boardctrl.bin, moves the
// running job on (progress.bin growing to the percentage, then result.bin,
// with GBImage.png at the root after a capture), and un-hides cmd/ to give
// the turn back. One thread at a time calls poll().
#include "board_behaviour.h"
#include "logger.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace r57::boardsim {

struct UsbSettings {
    std::string label; // what the PC sees as the volume label
    std::string dir;   // the folder that stands for the drive's root

    enum class Fault { None, Status2, Status3, Stall, VanishRemove, VanishRename };
    Fault fault = Fault::None;
    std::uint8_t errorCode = 0; // with Status3
    int stallPercent = 40;      // where a stalled capture stops
    int vanishPercent = 50;     // where the drive's folder goes away
};

// "LABEL=DIR"; false when malformed.
bool parseUsbDrive(const std::string &text, UsbSettings &settings);
// "status2", "status3:CODE" (1 to 255), "stall", "vanish-remove", "vanish-rename".
bool parseUsbFault(const std::string &text, UsbSettings &settings);

class UsbBoard {
public:
    UsbBoard(UsbSettings settings, BoardBehaviour behaviour,
             std::shared_ptr<const std::vector<std::uint8_t>> image, const Logger &log);

    // Creates the folder and a visible cmd/; empty on success, else why not.
    std::string prepare();
    // One look at cmd/ at the given time (seconds on any steady scale).
    void poll(double now);
    bool vanished() const { return m_vanished; }

private:
    enum class Job { None, Capture, Feed };

    void take(std::uint8_t command, double now);
    void advance(double now);
    void vanish();
    void writeProgress(int percent);
    void writeResult(std::uint8_t status, std::uint8_t errorCode, bool withValues);
    std::string cmdPath(const char *name) const;

    UsbSettings m_settings;
    BoardBehaviour m_behaviour;
    std::shared_ptr<const std::vector<std::uint8_t>> m_image;
    const Logger &m_log;
    Job m_job = Job::None;
    double m_jobStart = 0;
    int m_percent = -1;
    bool m_vanished = false;
    bool m_folderErrorLogged = false;
};

} // namespace r57::boardsim
