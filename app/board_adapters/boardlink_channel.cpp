/*
 * Forwards each LanBoardChannel call to the board library's C functions. Each method converts
 * strings to C strings and the library's out-parameters to the port's types, and returns the
 * library's result code unchanged.
 */
#include "boardlink_channel.h"

#include <boardlink.h>

#include <algorithm>
#include <cerrno>

namespace r57::adapters {

// Fails the build when the workflows' LAN image limit and the library's limit differ.
static_assert(ports::kLanImageLimitBytes == BOARDLINK_MAX_IMAGE_BYTES,
              "the workflows name the board library's reception limit");

int BoardlinkChannel::GetBoardExistance(const std::string &address) {
    return cmdGetBoardExistance_C(address.c_str());
}

int BoardlinkChannel::GetBoardStatus(const std::string &address, int port, int password,
                                     ports::BoardStatus &status) {
    ports::BoardStatus s;
    int state = 0;
    int detail = 0;
    const int result = cmdGetBoardStatus_C(address.c_str(), port, password, &state, &detail,
                                           &s.flag6, &s.flag7, &s.progress);
    // The caller's status is replaced only on success, with all fields at once. On failure it
    // keeps its earlier value.
    if (result == 0) {
        s.state = static_cast<ports::BoardState>(state);
        s.detail = static_cast<ports::BoardDetail>(detail);
        status = s;
    }
    return result;
}

int BoardlinkChannel::GetBoardInfo(const std::string &address, int port, int password,
                                   std::array<int, 4> &values) {
    return cmdGetBoardInfo_C(address.c_str(), port, password, &values[0], &values[1], &values[2],
                             &values[3]);
}

int BoardlinkChannel::GetBoardType(const std::string &address, int port, std::string &model) {
    char name[BOARDLINK_MODEL_CAPACITY] = {};
    int length = 0;
    const int result = cmdGetBoardType_C(address.c_str(), port, name, &length);
    // A negative length becomes 0, and a long one is cut to one below the buffer's size.
    length = std::clamp(length, 0, BOARDLINK_MODEL_CAPACITY - 1);
    // On failure or an empty name, `model` is left as the caller had it.
    if (result == 0 && length > 0) {
        model.assign(name, static_cast<std::size_t>(length));
    }
    return result;
}

int BoardlinkChannel::MakeBoardShowPassword(const std::string &address, int port) {
    return cmdMakeBoardShowPassword_C(address.c_str(), port);
}

int BoardlinkChannel::MakeBoardFeed(const std::string &address, int port, int password, int &ack) {
    return cmdMakeBoardFeed_C(address.c_str(), port, password, &ack);
}

int BoardlinkChannel::MakeBoardCancel(const std::string &address, int port, int password) {
    return cmdMakeBoardCancel_C(address.c_str(), port, password);
}

int BoardlinkChannel::MakeBoardCapture(ports::CaptureThreadParams &params) {
    // errno is cleared first, so that the value read after a -3 result comes from this call.
    errno = 0;
    const int result = cmdMakeBoardCapture_C(
        params.address.c_str(), params.localPort, params.password, params.folder.c_str(),
        &params.folderCapacity, params.fileName.data(), &params.fileNameCapacity, &params.ack);
    // Only a -3 result keeps errno; every other result stores 0.
    params.systemError = result == -3 ? errno : 0;
    return result;
}

int BoardlinkChannel::AbortBoardCapture(int localPort) {
    return cmdAbortBoardCaptureReceive(localPort);
}

} // namespace r57::adapters
