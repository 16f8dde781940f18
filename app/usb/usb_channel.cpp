/*
 * Implements the GUI thread's half of the channel. It fills a slot, posts its mark, then waits in
 * 10 ms steps, pumping UI events and reporting worker close errors, until the worker frees the
 * mark or the time-out withdraws it. A command is the file magic followed by one command byte; a
 * timed-out command is retried once after unhiding cmd/ to take the turn back. A response starting
 * with the magic is decoded as a result, otherwise its byte count is kept as progress.
 */
#include "usb_channel.h"

#include "platform/drives/drive_list.h"
#include "platform/drives/hidden_attribute.h"
#include "platform/drives/raw_volume.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

namespace r57::usb {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
constexpr int StopWaitMs = 500;
}

UsbChannel::UsbChannel(ChannelContext context) : m_context(std::move(context)) {
}

UsbChannel::~UsbChannel() {
    if (m_worker) {
        m_worker->Terminate();
        m_worker->WaitFor();
    }
}

bool UsbChannel::FindBoardDrive(std::string &root) {
    const auto drive = searchBoardDrive(m_context.drives);
    if (!drive) {
        return false;
    }
    root = drive->root;
    // ModelText changes only on success, so a failed search leaves the previous model shown.
    m_context.ModelText = drive->label + " ";
    return true;
}

bool UsbChannel::CheckBoardDrive() {
    std::string root;
    return FindBoardDrive(root);
}

bool UsbChannel::GetBoardDriveLetter(std::string &root) {
    return FindBoardDrive(root);
}

bool UsbChannel::deleteBoardFile(const std::string &root, const char *name) {
    std::error_code ec;
    return fs::remove(boardFile(root, name), ec);
}

bool UsbChannel::DeleteCommandFile(const std::string &root) {
    return deleteBoardFile(root, CommandFileName);
}

bool UsbChannel::DeleteResultFile(const std::string &root) {
    return deleteBoardFile(root, ResultFileName);
}

bool UsbChannel::DeleteProgressFile(const std::string &root) {
    return deleteBoardFile(root, ProgressFileName);
}

int UsbChannel::SendBoardCommand(std::uint8_t command, int timeoutMs, bool wait) {
    // The command byte sits at index 4, after the magic.
    std::array<std::uint8_t, 5> bytes{};
    std::copy(BoardFileMagic.begin(), BoardFileMagic.end(), bytes.begin());
    bytes[4] = command;
    const int first = PostCommandFile(bytes, timeoutMs, wait);
    // Only a time-out earns the retry; busy and too-long results return at once.
    if (first != ChannelTimeout) {
        return first;
    }
    // The board may have left its folder hidden: take the turn back and try once more.
    std::string root;
    if (!FindBoardDrive(root)) {
        return ChannelTimeout;
    }
    const std::string folder = boardFolder(root);
    std::error_code ec;
    // An attribute that cannot be read counts as not hidden, and the folder is left alone.
    if (platform::isFolderHidden(folder, ec).value_or(false)) {
        platform::setFolderHidden(folder, false, ec);
    }
    return PostCommandFile(bytes, timeoutMs, wait);
}

int UsbChannel::PostCommandFile(std::span<const std::uint8_t> bytes, int timeoutMs, bool wait) {
    auto &slot = m_state.CommandSlot;
    // Busy while an earlier request is still pending or in service, for example after a post with
    // wait false.
    if (!slot.mark.isFree()) {
        return ChannelBusy;
    }
    if (bytes.size() > static_cast<std::size_t>(SlotCapacity)) {
        return ChannelTooLong;
    }
    // The bytes are the GUI thread's to write while the mark is free; post then publishes them
    // with release order.
    std::copy(bytes.begin(), bytes.end(), slot.bytes.begin());
    slot.length = static_cast<int>(bytes.size());
    slot.mark.post();
    if (!wait) {
        return ChannelServed;
    }
    return waitUntilServed(slot.mark, timeoutMs) ? ChannelServed : ChannelTimeout;
}

int UsbChannel::FetchResponseFile(std::span<std::uint8_t> buffer, int &count, int timeoutMs) {
    auto &slot = m_state.ResponseSlot;
    if (!slot.mark.isFree()) {
        return ChannelBusy;
    }
    // Cleared before posting, so a count from an earlier answer never survives into this one.
    slot.count = 0;
    slot.mark.post();
    if (!waitUntilServed(slot.mark, timeoutMs)) {
        count = 0;
        return ChannelTimeout;
    }
    // Clamped to the slot, then to the caller's buffer: a 64-byte buffer receives at most 64
    // bytes, and count says how many.
    const auto n = std::min<std::size_t>(
        static_cast<std::size_t>(std::clamp(slot.count, 0, SlotCapacity)), buffer.size());
    std::copy_n(slot.bytes.begin(), n, buffer.begin());
    count = static_cast<int>(n);
    return ChannelServed;
}

bool UsbChannel::waitUntilServed(RequestMark &mark, int timeoutMs) {
    int remaining = timeoutMs;
    while (!mark.isFree()) {
        m_context.clock.sleepFor(10ms);
        m_context.ui.processPendingEvents();
        ShowWorkerMessages();
        // A stopped command waits half a second at most: long enough for the
        // worker to write a cancel, short enough to end promptly.
        if (m_context.ui.stopRequested() && (timeoutMs == 0 || remaining > StopWaitMs)) {
            timeoutMs = remaining = StopWaitMs;
        }
        if (timeoutMs == 0) {
            // A time-out of 0 never counts down, so only the worker or a stop ends the wait.
            continue;
        }
        // With timeoutMs 1000, remaining reaches 0 after 100 steps and -10 after 101, so
        // withdrawal is first tried after about 1010 ms.
        remaining -= 10;
        if (remaining < 0) {
            // A request the worker is already serving cannot be withdrawn:
            // wait for it to finish and take its answer.
            switch (mark.withdraw()) {
            case RequestMark::Withdrawal::Withdrawn:
                return false;
            case RequestMark::Withdrawal::AlreadyFree:
                return true;
            case RequestMark::Withdrawal::InService:
                // Loops on; withdraw is retried each step until the worker finishes and frees the
                // mark, which then returns true.
                break;
            }
        }
    }
    return true;
}

int UsbChannel::ReadBoardResponse() {
    std::array<std::uint8_t, SlotCapacity> buffer{};
    int count = 0;
    // Any result other than served, or an empty answer, reports nothing.
    if (FetchResponseFile(buffer, count, m_context.responseTimeoutMs) != ChannelServed ||
        count == 0) {
        return ResponseNothing;
    }
    return ParseBoardResponse(buffer, count);
}

int UsbChannel::ParseBoardResponse(std::span<const std::uint8_t> bytes, int count) {
    const auto used =
        bytes.first(std::min(bytes.size(), static_cast<std::size_t>(std::max(count, 0))));
    if (startsWithBoardMagic(used)) {
        m_result = decodeBoardResult(used);
        return ResponseResult;
    }
    // The progress value is the number of bytes read, not their content: 37 bytes give 37.
    m_progress = static_cast<int>(std::min<std::size_t>(used.size(), SlotCapacity));
    return ResponseProgress;
}

void UsbChannel::ReadBoardVolumeStart() {
    const auto board = searchBoardDrive(m_context.drives);
    if (!board) {
        return;
    }
    // The board is found again in the list to obtain the drive entry that readVolumeStart takes.
    for (const auto &drive : platform::listRemovableDrives(m_context.drives)) {
        if (drive.root == board->root) {
            platform::VolumeSector sector{};
            platform::readVolumeStart(drive, sector);
            return;
        }
    }
}

bool UsbChannel::StartCommunicationThread() {
    if (m_worker) {
        return false;
    }
    try {
        // Construction or Start may throw; the partial worker is discarded so a later call can try
        // again.
        m_worker = std::make_unique<CommunicationThread>(m_state, m_context.drives, m_context.clock,
                                                         m_context.passInterval);
        m_worker->Start();
    } catch (const std::exception &) {
        m_worker.reset();
        return false;
    }
    m_context.clock.sleepFor(10ms);
    return true;
}

bool UsbChannel::StopCommunicationThread() {
    if (!m_worker) {
        return false;
    }
    m_worker->Terminate();
    // Joining before the reset means the worker's last passes are over before their close errors
    // are shown.
    m_worker->WaitFor();
    m_worker.reset();
    ShowWorkerMessages();
    return true;
}

void UsbChannel::ShowWorkerMessages() {
    // exchange(0) takes and clears the count in one step, so an error the worker adds meanwhile is
    // shown on a later call, never lost or shown twice.
    for (int n = m_state.closeErrors.exchange(0, std::memory_order_acq_rel); n > 0; --n) {
        m_context.ui.showMessage("Close Error");
    }
}

} // namespace r57::usb
