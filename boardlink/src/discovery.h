#pragma once

// Finding boards by UDP: the probe "HELLODARO2011" goes to port 6010, boards
// answer to port 6011 of the sender. Discoveries in one process run one at a
// time, since they share port 6011; they block the calling thread for their
// waits (1000 ms after the last reply when listing, up to 2600 ms when
// checking one board).

#include "tracer.h"

#include <netinet/in.h>
#include <string>

namespace r57::boardlink {

inline constexpr uint16_t kProbePort = 6010;
inline constexpr uint16_t kAnswerPort = 6011;
inline constexpr int kMaxBoards = 100;

// Sends the probe to target (the broadcast address in normal use) and
// collects "a.b.c.d;" for every matching answer, in arrival order, at most
// 100. traceMatches adds a trace line per matching answer. Returns the count,
// or -3 when no socket could be made.
int listBoards(in_addr target, bool traceMatches, std::string &list, const Tracer &trace);

// 0 when the board at address answered the probe, -1 when it did not answer
// in time or address is not a dotted IPv4 address, -3 when no socket could be
// made. Answers from other addresses do not count.
int checkBoard(const char *address, const Tracer &trace);

} // namespace r57::boardlink
