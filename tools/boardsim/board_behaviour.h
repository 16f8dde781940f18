#pragma once
// How one simulated board behaves: its identity and the faults it shows.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace r57::boardsim {

struct BoardBehaviour {
    // As a real board reports it: the model word, then the variant letter.
    std::string model = "R-57S";
    std::array<std::uint16_t, 4> info{0, 0, 0, 0};
    // When set, every password-taking command must carry this byte; until
    // then the status reads state 2 detail 1 and the other commands are refused.
    std::optional<std::uint8_t> password;
    double captureSeconds = 3.0; // scanning time before the image goes out
    double feedSeconds = 16.0;   // how long a feed keeps state 1
    std::uint8_t captureAck = 6; // anything but 6 refuses every capture
    bool busy = false;           // state 3, every job refused
    bool failCapture = false;    // a capture ends in state 2 detail 2 halfway
    bool connectBack = true;     // false: scan, then never send the image
    bool abortStream = false;    // close the image stream after half the bytes
    // Number of commands answered before the board stops answering
    // anything (discovery included); negative: never.
    int silentAfter = -1;
    double connectSeconds = 30.0; // how long the image connection is retried
};

} // namespace r57::boardsim
