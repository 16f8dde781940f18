#pragma once
// The soak run's own network: a namespace with only a loopback, so that the
// fixed ports it uses all the time (UDP 6011 for every presence check, the
// boards' TCP 60000, the local command port) are neither taken by other
// processes on the machine nor taken from them.
#include <string>

namespace r57::testing {

// Moves the calling process into a new network namespace (in a new user
// namespace when it lacks the right to do so alone) and brings its loopback
// up. Must run while the process has a single thread, before any socket or
// child exists. False with the reason when it could not.
bool enterOwnNetwork(std::string &why);

} // namespace r57::testing
