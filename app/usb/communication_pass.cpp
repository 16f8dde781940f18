/*
 * Performs one worker turn on the board drive. It finds the drive and requires cmd/ to exist and
 * be visible; a hidden folder means the board holds the turn, and the pass touches nothing. It
 * then serves whichever slot requests are pending and hides the folder to hand the turn back. Each
 * claimed mark is finished by ClaimedRequest when its scope ends, even if the file work throws, so
 * the GUI thread's wait always ends.
 */
#include "communication_pass.h"

#include "board_drive.h"
#include "platform/drives/hidden_attribute.h"
#include "platform/drives/read_file_start.h"
#include "platform/drives/write_through_file.h"

#include <algorithm>
#include <filesystem>
#include <span>

namespace r57::usb {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool exists(const std::string &path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace

CommunicationPass::CommunicationPass(ChannelState &state, platform::DriveRoots roots,
                                     ports::Clock &clock)
    : m_state(state), m_roots(std::move(roots)), m_clock(clock) {
}

void CommunicationPass::run() {
    // The worker keeps its hands off ModelText: the GUI side's search writes it.
    const auto drive = searchBoardDrive(m_roots);
    if (!drive) {
        return;
    }
    const std::string folder = boardFolder(drive->root);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        return;
    }
    // An attribute that cannot be read leaves the turn with the board.
    const auto hidden = platform::isFolderHidden(folder, ec);
    if (!hidden || *hidden) {
        return;
    }
    if (const auto ticket = m_state.CommandSlot.mark.claim()) {
        ClaimedRequest served(m_state.CommandSlot.mark, *ticket);
        WriteCommandFile(folder);
    }
    if (const auto ticket = m_state.ResponseSlot.mark.claim()) {
        ClaimedRequest served(m_state.ResponseSlot.mark, *ticket);
        ReadResponseFile(folder);
    }
    // The folder is hidden only if it still exists at the end of the pass.
    if (fs::is_directory(folder, ec)) {
        platform::setFolderHidden(folder, true, ec);
    }
}

void CommunicationPass::WriteCommandFile(const std::string &folder) {
    const auto &slot = m_state.CommandSlot;
    platform::WriteThroughFile file;
    if (!file.open(folder + CommandFileName)) {
        return;
    }
    // Clamping keeps the span inside the slot: a negative length gives an empty span, and a length
    // above SlotCapacity is cut to it.
    const auto length = static_cast<std::size_t>(std::clamp(slot.length, 0, SlotCapacity));
    file.writeFromStart(std::span(slot.bytes.data(), length));
    if (!file.close()) {
        m_state.closeErrors.fetch_add(1, std::memory_order_release);
    }
}

int CommunicationPass::readUpToSlot(const std::string &path) {
    auto &slot = m_state.ResponseSlot;
    const auto read = platform::readFileStart(path, slot.bytes);
    // -1 marks a failed read, so callers can tell it from an empty file.
    return read ? static_cast<int>(*read) : -1;
}

void CommunicationPass::deleteAndWaitGone(const std::string &path) {
    std::error_code ec;
    if (!fs::remove(path, ec)) {
        return;
    }
    // Polls at most ten times at 10 ms, about 100 ms, until the file stops showing; a failed or
    // no-op remove skips the wait.
    for (int i = 0; i < 10 && exists(path); ++i) {
        m_clock.sleepFor(10ms);
    }
}

void CommunicationPass::ReadResponseFile(const std::string &folder) {
    auto &slot = m_state.ResponseSlot;
    const std::string progress = folder + ProgressFileName;
    const std::string result = folder + ResultFileName;
    // Progress takes precedence and is deleted only once a result exists. So with both present,
    // pass one returns progress and deletes it, and pass two returns the result and deletes that.
    if (exists(progress)) {
        const int n = readUpToSlot(progress);
        slot.count = n < 0 ? 0 : n;
        if (n >= 0 && exists(result)) {
            deleteAndWaitGone(progress);
        }
    } else if (exists(result)) {
        const int n = readUpToSlot(result);
        slot.count = n < 0 ? 0 : n;
        // A result that read as empty or failed stays on the drive for a later pass.
        if (slot.count != 0) {
            deleteAndWaitGone(result);
        }
    } else {
        slot.count = 0;
    }
}

} // namespace r57::usb
