/*
 * Simulates a USB board by watching the hidden attribute of cmd/ under the drive folder. poll acts
 * only while cmd/ is hidden: it finishes any job whose time is up, reads and deletes
 * boardctrl.bin, hands the command byte to take, and then clears the attribute to give the turn
 * back. take starts, refuses or cancels a capture or feed job; advance turns elapsed time into
 * progress.bin sizes and finally result.bin, applying the configured fault. take, advance and
 * vanish share the job state m_job, m_jobStart and m_percent, and once m_vanished is set poll does
 * nothing more.
 */
#include "usb_board.h"

#include "usb_files.h"

#include "platform/drives/hidden_attribute.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace r57::boardsim {

namespace fs = std::filesystem;

namespace {

// Returns true only when opening, writing and closing all succeeded, because the stream's failure
// state builds up over all three steps.
bool writeBytes(const fs::path &path, const std::uint8_t *data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
    out.close();
    return static_cast<bool>(out);
}

} // namespace

// Splits at the first '=', so a label cannot hold '=' but a directory can, as in "E=C:\x=y", which
// gives label "E". An empty label or directory is rejected, and settings is left untouched on
// failure.
bool parseUsbDrive(const std::string &text, UsbSettings &settings) {
    const auto equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 >= text.size()) {
        return false;
    }
    settings.label = text.substr(0, equals);
    settings.dir = text.substr(equals + 1);
    return true;
}

// Any text that is rejected leaves settings unchanged; "status3:CODE" sets the fault and errorCode
// together.
bool parseUsbFault(const std::string &text, UsbSettings &settings) {
    using Fault = UsbSettings::Fault;
    if (text == "status2") {
        settings.fault = Fault::Status2;
    } else if (text.rfind("status3:", 0) == 0) {
        // 8 is the length of "status3:", the prefix that the rfind-at-position-0 test above
        // matched.
        const std::string code = text.substr(8);
        // Allowing at most three digits keeps std::stoi from overflowing and leaves the range to
        // the check below; "status3:007" is accepted as 7.
        if (code.empty() || code.size() > 3 ||
            !std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return false;
        }
        const int value = std::stoi(code);
        if (value < 1 || value > 255) {
            return false;
        }
        settings.fault = Fault::Status3;
        settings.errorCode = static_cast<std::uint8_t>(value);
    } else if (text == "stall") {
        settings.fault = Fault::Stall;
    } else if (text == "vanish-remove") {
        settings.fault = Fault::VanishRemove;
    } else if (text == "vanish-rename") {
        settings.fault = Fault::VanishRename;
    } else {
        return false;
    }
    return true;
}

UsbBoard::UsbBoard(UsbSettings settings, BoardBehaviour behaviour,
                   std::shared_ptr<const std::vector<std::uint8_t>> image, const Logger &log)
    : m_settings(std::move(settings)), m_behaviour(std::move(behaviour)), m_image(std::move(image)),
      m_log(log) {
}

// Builds dir/cmd/name; every exchanged file except the image, which sits at the drive root, goes
// through this.
std::string UsbBoard::cmdPath(const char *name) const {
    return (fs::path(m_settings.dir) / UsbCommandFolder / name).string();
}

// cmd/ is left visible, so the board stays idle until the PC hides it; create_directories also
// succeeds when the folder already exists.
std::string UsbBoard::prepare() {
    const fs::path cmd = fs::path(m_settings.dir) / UsbCommandFolder;
    std::error_code ec;
    fs::create_directories(cmd, ec);
    if (ec) {
        return "cannot create " + cmd.string() + ": " + ec.message();
    }
    if (!platform::setFolderHidden(cmd.string(), false, ec)) {
        return "cannot set the hidden attribute of " + cmd.string() + ": " + ec.message();
    }
    m_log.info("USB board " + m_settings.label + " on " + m_settings.dir +
               " (the PC finds it with R57_SIMULATED_DRIVES=" + m_settings.label + "=" +
               m_settings.dir + ")");
    return {};
}

void UsbBoard::poll(double now) {
    if (m_vanished) {
        return;
    }
    const std::string cmd = (fs::path(m_settings.dir) / UsbCommandFolder).string();
    std::error_code ec;
    // The result is empty when the attribute cannot be read; the error is logged once, and the
    // next successful read clears the flag so that a later failure is logged again.
    const auto hidden = platform::isFolderHidden(cmd, ec);
    if (!hidden) {
        if (!m_folderErrorLogged) {
            m_log.error("cannot read the hidden attribute of " + cmd + ": " + ec.message());
            m_folderErrorLogged = true;
        }
        return;
    }
    m_folderErrorLogged = false;
    if (!*hidden) {
        return; // the PC's turn
    }
    // A job whose time is up ends before the next command is looked at, as
    // the board finishes one thing before it reads the next: otherwise the
    // new command's answer would be written and at once overwritten by the
    // old job's result.
    advance(now);
    const std::string control = cmdPath(UsbCommandFile);
    // advance may just have made the drive vanish, so the control file is not looked for after
    // that.
    if (!m_vanished && fs::exists(control, ec)) {
        std::ifstream in(control, std::ios::binary);
        std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        in.close();
        // The file is removed before parsing, so a malformed file is not read again on the next
        // poll.
        fs::remove(control, ec);
        if (const auto command = readUsbCommand(bytes)) {
            take(*command, now);
        } else {
            m_log.info("ignored a command file of " + std::to_string(bytes.size()) + " bytes");
        }
        advance(now); // a job just taken may be done at once
    }
    // The turn goes back after every hidden poll, whether or not a command was found; after a
    // vanish no folder is left to un-hide.
    if (!m_vanished) {
        platform::setFolderHidden(cmd, false, ec);
    }
}

void UsbBoard::take(std::uint8_t command, double now) {
    using Fault = UsbSettings::Fault;
    std::error_code ec;
    switch (command) {
    case UsbCapture:
    case UsbFeed: {
        const bool capture = command == UsbCapture;
        m_log.info(capture ? "USB capture" : "USB feed");
        // A start while a job runs, a busy behaviour or the Status2 fault all answer status 2
        // without touching the running job.
        if (m_job != Job::None || m_behaviour.busy || m_settings.fault == Fault::Status2) {
            writeResult(2, 0, false);
            return;
        }
        // Old progress and result files are removed first, so the PC cannot take them for this
        // job's.
        fs::remove(cmdPath(UsbProgressFile), ec);
        fs::remove(cmdPath(UsbResultFile), ec);
        m_job = capture ? Job::Capture : Job::Feed;
        m_jobStart = now;
        // -1 differs from every percentage, so the first advance always writes progress.bin, even
        // at 0.
        m_percent = -1;
        return;
    }
    case UsbCancel:
        m_log.info("USB cancel");
        // A cancel with no job running writes no result.
        if (m_job != Job::None) {
            m_job = Job::None;
            fs::remove(cmdPath(UsbProgressFile), ec);
            writeResult(1, 0, false); // cancelled: a status the PC reports without a message
        }
        return;
    default:
        m_log.info("USB command " + std::to_string(command) + " ignored");
        return;
    }
}

void UsbBoard::advance(double now) {
    using Fault = UsbSettings::Fault;
    const double elapsed = now - m_jobStart;
    if (m_job == Job::Feed) {
        if (elapsed >= m_behaviour.feedSeconds) {
            m_job = Job::None;
            writeResult(0, 0, false);
        }
        return;
    }
    if (m_job != Job::Capture) {
        return;
    }
    const double seconds = m_behaviour.captureSeconds;
    // The percentage is truncated: 1.5 s of a 4 s capture gives 37. A zero or negative duration
    // finishes at once, and the value is capped at 100.
    int percent = seconds <= 0 ? 100 : static_cast<int>(std::min(100.0, elapsed / seconds * 100.0));
    // With the default stallPercent of 40, the capture never reaches 100 and keeps running until
    // it is cancelled.
    if (m_settings.fault == Fault::Stall) {
        percent = std::min(percent, m_settings.stallPercent);
    }
    // This check comes before the progress is written, so the PC never sees the percentage at
    // which the folder goes away.
    if ((m_settings.fault == Fault::VanishRemove || m_settings.fault == Fault::VanishRename) &&
        percent >= m_settings.vanishPercent) {
        vanish();
        return;
    }
    if (percent != m_percent) {
        m_percent = percent;
        writeProgress(percent);
    }
    if (percent < 100) {
        return;
    }
    m_job = Job::None;
    // Status3 ends the capture with the configured code, writes no image, and sends the result
    // without values.
    if (m_settings.fault == Fault::Status3) {
        writeResult(3, m_settings.errorCode, false);
        return;
    }
    // The image goes in under its final name at once, before the result announces it.
    const fs::path image = fs::path(m_settings.dir) / UsbImageFile;
    // The image is written under a dot-named temporary name and renamed onto GBImage.png, so the
    // final name never shows a half-written file.
    const fs::path partial = fs::path(m_settings.dir) / ".GBImage.png.part";
    std::error_code ec;
    if (!writeBytes(partial, m_image->data(), m_image->size())) {
        m_log.error("cannot write " + partial.string());
    }
    fs::rename(partial, image, ec);
    // withValues adds the behaviour's info values and model variant to the status-0 result.
    writeResult(0, 0, true);
    m_log.info("USB capture done");
}

// VanishRemove deletes cmd/ and its contents, while VanishRename moves it to cmd.vanished beside
// it. Errors are ignored, and m_vanished is set either way.
void UsbBoard::vanish() {
    const fs::path cmd = fs::path(m_settings.dir) / UsbCommandFolder;
    std::error_code ec;
    if (m_settings.fault == UsbSettings::Fault::VanishRemove) {
        fs::remove_all(cmd, ec);
    } else {
        fs::rename(cmd, fs::path(m_settings.dir) / "cmd.vanished", ec);
    }
    m_vanished = true;
    m_job = Job::None;
    m_log.info("USB drive folder gone");
}

void UsbBoard::writeProgress(int percent) {
    // Progress is carried by the file's length, not its content: 37 percent is a file of 37 zero
    // bytes.
    const std::vector<std::uint8_t> bytes(static_cast<std::size_t>(percent), 0);
    writeBytes(cmdPath(UsbProgressFile), bytes.data(), bytes.size());
}

void UsbBoard::writeResult(std::uint8_t status, std::uint8_t errorCode, bool withValues) {
    UsbResult result;
    result.status = status;
    result.errorCode = errorCode;
    if (withValues) {
        std::copy(m_behaviour.info.begin(), m_behaviour.info.end(), result.values.begin());
        // The variant is the fifth character of the model string, or 0 when the model is shorter
        // than five characters.
        result.modelVariant =
            m_behaviour.model.size() >= 5 ? static_cast<std::uint8_t>(m_behaviour.model[4]) : 0;
    }
    const auto bytes = writeUsbResult(result);
    writeBytes(cmdPath(UsbResultFile), bytes.data(), bytes.size());
}

} // namespace r57::boardsim
