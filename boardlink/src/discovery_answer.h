#pragma once

// What discovery makes of one datagram on the answer port, apart from the
// sockets: boards answer with the probe's own text, and anything else that
// arrives there is traced and passed over.

#include "tracer.h"

#include <cstddef>
#include <netinet/in.h>
#include <string>

namespace r57::boardlink {

// The probe, and the answer a board sends back.
inline constexpr char kDiscoveryProbe[] = "HELLODARO2011";

struct DiscoveryAnswer {
    bool matches = false;
    std::string text; // up to the first zero byte
};

DiscoveryAnswer readDiscoveryAnswer(const char *bytes, size_t length);

// Listing: a matching answer adds "a.b.c.d;" to list; returns whether it did.
// Answers that do not match are traced, matching ones when traceMatches.
bool collectBoardAnswer(in_addr sender, const DiscoveryAnswer &answer, bool traceMatches,
                        std::string &list, const Tracer &trace);

// Checking one board: only its own matching answer counts.
bool isAnswerFromBoard(in_addr sender, const DiscoveryAnswer &answer, in_addr board);

} // namespace r57::boardlink
