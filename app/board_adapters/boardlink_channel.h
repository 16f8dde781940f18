#pragma once
// The LAN board channel through the board library's character-array family.
// Any thread (the library keeps no state between calls).
#include "ports/board_channel.h"

namespace r57::adapters {

class BoardlinkChannel final : public ports::LanBoardChannel {
public:
    int GetBoardExistance(const std::string &address) override;
    int GetBoardStatus(const std::string &address, int port, int password,
                       ports::BoardStatus &status) override;
    int GetBoardInfo(const std::string &address, int port, int password,
                     std::array<int, 4> &values) override;
    int GetBoardType(const std::string &address, int port, std::string &model) override;
    int MakeBoardShowPassword(const std::string &address, int port) override;
    int MakeBoardFeed(const std::string &address, int port, int password, int &ack) override;
    int MakeBoardCancel(const std::string &address, int port, int password) override;
    int MakeBoardCapture(ports::CaptureThreadParams &params) override;
    int AbortBoardCapture(int localPort) override;
};

} // namespace r57::adapters
