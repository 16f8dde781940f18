/*
 * Forwards every UsbBoardChannel port call unchanged to a UsbChannel held by reference. The only
 * call it adapts is GetBoardResult.
 */
#pragma once
// The USB board channel port over the program's UsbChannel. GUI thread only,
// as the channel itself.
#include "ports/board_channel.h"
#include "usb/usb_channel.h"

namespace r57::adapters {

class UsbBoardChannelAdapter final : public ports::UsbBoardChannel {
public:
    // Only a reference is kept, so the channel must outlive the adapter. RealBoardPorts declares
    // the channel before the adapter.
    explicit UsbBoardChannelAdapter(usb::UsbChannel &channel) : m_channel(channel) {}

    bool FindBoardDrive(std::string &root) override { return m_channel.FindBoardDrive(root); }
    bool CheckBoardDrive() override { return m_channel.CheckBoardDrive(); }
    bool GetBoardDriveLetter(std::string &root) override {
        return m_channel.GetBoardDriveLetter(root);
    }
    bool DeleteCommandFile(const std::string &root) override {
        return m_channel.DeleteCommandFile(root);
    }
    bool DeleteResultFile(const std::string &root) override {
        return m_channel.DeleteResultFile(root);
    }
    bool DeleteProgressFile(const std::string &root) override {
        return m_channel.DeleteProgressFile(root);
    }
    bool StartCommunicationThread() override { return m_channel.StartCommunicationThread(); }
    bool StopCommunicationThread() override { return m_channel.StopCommunicationThread(); }
    // The command byte, timeout and wait flag pass straight through, and the int result is the
    // channel's own.
    int SendBoardCommand(std::uint8_t command, int timeoutMs, bool wait) override {
        return m_channel.SendBoardCommand(command, timeoutMs, wait);
    }
    int ReadBoardResponse() override { return m_channel.ReadBoardResponse(); }
    // The channel fills a record passed to it, and the port hands that record back by value.
    ports::UsbResultRecord GetBoardResult() override {
        ports::UsbResultRecord result;
        m_channel.GetBoardResult(result);
        return result;
    }
    int GetBoardProgress() override { return m_channel.GetBoardProgress(); }
    // Starts the volume read and returns nothing to the caller.
    void ReadBoardVolumeStart() override { m_channel.ReadBoardVolumeStart(); }

private:
    usb::UsbChannel &m_channel;
};

} // namespace r57::adapters
