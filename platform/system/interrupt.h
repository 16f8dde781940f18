#pragma once
// Ctrl-C and SIGTERM during a long command: while an Interrupt is alive the
// signals only raise a flag, which the command's poll loop reads.
// Construct and destroy on the main thread.
#include <csignal>

namespace r57::platform {

class Interrupt {
public:
    Interrupt();
    ~Interrupt();
    Interrupt(const Interrupt &) = delete;
    Interrupt &operator=(const Interrupt &) = delete;

    bool requested() const;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
};

} // namespace r57::platform
