/*
 * Turns one datagram from the answer port into a DiscoveryAnswer and applies the listing and
 * checking rules to it. Both rules look only at the matches flag and the sender.
 */
#include "discovery_answer.h"

#include "socket.h"

#include <cstring>

namespace r57::boardlink {

DiscoveryAnswer readDiscoveryAnswer(const char *bytes, size_t length) {
    DiscoveryAnswer answer;
    // strnlen stops at the first zero byte or at length, whichever comes first, so a datagram with
    // no terminator is never read past its end.
    answer.text.assign(bytes, strnlen(bytes, length));
    answer.matches = answer.text == kDiscoveryProbe;
    return answer;
}

bool collectBoardAnswer(in_addr sender, const DiscoveryAnswer &answer, bool traceMatches,
                        std::string &list, const Tracer &trace) {
    const std::string address = dottedAddress(sender);
    if (!answer.matches) {
        trace("%s:not equal hoge %s\n", address.c_str(), answer.text.c_str());
        return false;
    }
    if (traceMatches) {
        trace("%s:equal hoge %s\n", address.c_str(), answer.text.c_str());
    }
    list += address;
    list += ';';
    return true;
}

bool isAnswerFromBoard(in_addr sender, const DiscoveryAnswer &answer, in_addr board) {
    return answer.matches && sender.s_addr == board.s_addr;
}

} // namespace r57::boardlink
