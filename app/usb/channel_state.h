#pragma once
// What the GUI thread and the worker share: the two slots and the worker's
// notices for the user. A slot's bytes belong to whoever its mark says:
// the GUI thread while the mark is free, the worker while it is in service.
#include "ports/usb_protocol.h"
#include "request_mark.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace r57::usb {

struct CommandRequest {
    std::array<std::uint8_t, SlotCapacity> bytes{};
    int length = 0;
    RequestMark mark;
};

struct ResponseRequest {
    std::array<std::uint8_t, SlotCapacity> bytes{};
    int count = 0;
    RequestMark mark;
};

struct ChannelState {
    CommandRequest CommandSlot;
    ResponseRequest ResponseSlot;
    // Command files whose close failed; the GUI side reports and resets it.
    std::atomic<int> closeErrors{0};
};

} // namespace r57::usb
