#pragma once
// One pass of the worker over the board's drive: when the board has left
// cmd/ visible, write a posted command, serve a read request, and hide the
// folder again to give the board its turn. Worker thread only (tests call it
// directly to run single passes).
#include "channel_state.h"
#include "platform/drives/drive_roots.h"
#include "ports/clock.h"

#include <string>

namespace r57::usb {

class CommunicationPass {
public:
    CommunicationPass(ChannelState &state, platform::DriveRoots roots, ports::Clock &clock);

    void run();

    // Writes CommandSlot into cmd/boardctrl.bin; counts a failed close in the state.
    void WriteCommandFile(const std::string &folder);
    // Fills ResponseSlot from cmd/progress.bin, else cmd/result.bin.
    void ReadResponseFile(const std::string &folder);

private:
    int readUpToSlot(const std::string &path);
    void deleteAndWaitGone(const std::string &path);

    ChannelState &m_state;
    platform::DriveRoots m_roots;
    ports::Clock &m_clock;
};

} // namespace r57::usb
