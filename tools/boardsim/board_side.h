#pragma once
// One way of reaching a simulated board (the LAN, a USB drive folder). main
// starts every side, waits for a signal, then stops them; start and stop run
// on the main thread, each side serves on threads of its own.
#include <string>

namespace r57::boardsim {

class BoardSide {
public:
    virtual ~BoardSide() = default;
    // Empty on success, else why the side could not start.
    virtual std::string start() = 0;
    // Ends the side's threads and closes everything; returns within about a second.
    virtual void stop() = 0;
    // True when the side has stopped serving by itself after an error.
    virtual bool failed() const = 0;
};

} // namespace r57::boardsim
