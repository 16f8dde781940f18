#pragma once
// The program's side of the USB board channel: finding the board's drive,
// handing commands and read requests to the worker through the two slots,
// and keeping the last result and progress the board reported.
//
// Threads: every member runs on the GUI thread (the thread that owns the Ui
// port), including StartCommunicationThread and StopCommunicationThread.
// The worker they start runs its passes on its own thread and shares only
// the slots with this object. ModelText is written by this object alone,
// so on the GUI thread only.
#include "board_drive.h"
#include "board_result.h"
#include "channel_state.h"
#include "communication_thread.h"
#include "platform/drives/drive_roots.h"
#include "ports/clock.h"
#include "ports/ui.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace r57::usb {

// What the channel borrows from the program. All references must outlive the channel.
struct ChannelContext {
    ports::Ui &ui;
    ports::Clock &clock;
    std::string &ModelText; // the main window's model text: label and one space
    platform::DriveRoots drives = platform::systemDriveRoots();
    // The worker's pass interval, and how long ReadBoardResponse waits for a
    // pass to serve it; tests shorten both.
    std::chrono::milliseconds passInterval = DefaultPassInterval;
    int responseTimeoutMs = 1000;
};

class UsbChannel {
public:
    explicit UsbChannel(ChannelContext context);
    // Stops the worker if one is left.
    ~UsbChannel();
    UsbChannel(const UsbChannel &) = delete;
    UsbChannel &operator=(const UsbChannel &) = delete;

    // True when found: root gets the drive's root (with '/') and ModelText
    // the label and one space. Nothing changes when no drive is found.
    bool FindBoardDrive(std::string &root);
    bool CheckBoardDrive();
    // The drive's root stands in for the drive letter.
    bool GetBoardDriveLetter(std::string &root);

    // True when the file was there and is deleted.
    bool DeleteCommandFile(const std::string &root);
    bool DeleteResultFile(const std::string &root);
    bool DeleteProgressFile(const std::string &root);

    // Results: ChannelServed, ChannelTimeout, ChannelBusy, ChannelTooLong.
    // A time-out of 0 waits without limit. Waits in 10 ms steps, letting the
    // Ui process its pending events after each, so handlers may run inside.
    int SendBoardCommand(std::uint8_t command, int timeoutMs, bool wait);
    int PostCommandFile(std::span<const std::uint8_t> bytes, int timeoutMs, bool wait);
    // count gets the bytes copied (0 when the worker found nothing or on time-out).
    int FetchResponseFile(std::span<std::uint8_t> buffer, int &count, int timeoutMs);

    // ResponseNothing, ResponseProgress or ResponseResult.
    int ReadBoardResponse();
    int ParseBoardResponse(std::span<const std::uint8_t> bytes, int count);
    void GetBoardResult(UsbResultRecord &result) const { result = m_result; }
    int GetBoardProgress() const { return m_progress; }

    // Reads the first sector of the board drive's volume; the bytes are not
    // used and failures are ignored.
    void ReadBoardVolumeStart();

    // True when a worker was created and started; false when one exists
    // (running or ended) or none could be created.
    bool StartCommunicationThread();
    // True when a worker existed and is now stopped and freed.
    bool StopCommunicationThread();
    bool CommunicationThreadExists() const { return m_worker != nullptr; }

    // Shows what the worker had to tell the user (a command file that could
    // not be closed). Called by the waits and by StopCommunicationThread;
    // callers may also call it from a timer.
    void ShowWorkerMessages();

    // The slots, for tests that play the worker's part.
    ChannelState &state() { return m_state; }

private:
    // True when served; false when the request was withdrawn after the time-out.
    bool waitUntilServed(RequestMark &mark, int timeoutMs);
    bool deleteBoardFile(const std::string &root, const char *name);

    ChannelContext m_context;
    ChannelState m_state;
    UsbResultRecord m_result;
    int m_progress = 0;
    std::unique_ptr<CommunicationThread> m_worker;
};

} // namespace r57::usb
