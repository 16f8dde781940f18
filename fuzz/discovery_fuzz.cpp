// Discovery datagrams on the answer port. Input: datagrams, each a sender
// address (4 bytes), a length byte and its bytes. They go through what
// listing and checking make of each datagram. Properties: the list holds
// "a.b.c.d;" for exactly the first 100 datagrams whose text up to the first
// zero byte is the probe, in arrival order; a check succeeds exactly when
// the checked board sent such a datagram.
#include "discovery.h"
#include "discovery_answer.h"
#include "fuzz_check.h"
#include "socket.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace r57::boardlink;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool quiet = [] { return ::setenv("BOARDLINK_TRACE", "0", 1) == 0; }();
    (void)quiet;
    const Tracer trace;
    std::string list;
    std::string expected;
    int count = 0;
    bool checkFound = false;
    in_addr board{};
    bool haveBoard = false;
    std::size_t at = 0;
    while (at + 5 <= size) {
        in_addr sender{};
        std::memcpy(&sender.s_addr, data + at, 4);
        const std::size_t length = std::min<std::size_t>(data[at + 4], size - at - 5);
        const char *bytes = reinterpret_cast<const char *>(data + at + 5);
        at += 5 + length;
        if (!haveBoard) {
            board = sender;
            haveBoard = true;
        }

        const DiscoveryAnswer answer = readDiscoveryAnswer(bytes, length);
        const std::size_t textLength = strnlen(bytes, length);
        FUZZ_CHECK(answer.text == std::string(bytes, textLength));
        const bool isProbe = textLength == std::strlen(kDiscoveryProbe) &&
                             std::memcmp(bytes, kDiscoveryProbe, textLength) == 0;
        FUZZ_CHECK(answer.matches == isProbe);

        if (count < kMaxBoards) {
            const bool added = collectBoardAnswer(sender, answer, (at & 1) != 0, list, trace);
            FUZZ_CHECK(added == isProbe);
            if (isProbe) {
                ++count;
                const unsigned char *a = reinterpret_cast<const unsigned char *>(&sender.s_addr);
                expected += std::to_string(a[0]) + "." + std::to_string(a[1]) + "." +
                            std::to_string(a[2]) + "." + std::to_string(a[3]) + ";";
            }
        }
        checkFound = checkFound || isAnswerFromBoard(sender, answer, board);
    }
    FUZZ_CHECK(list == expected);
    bool boardAnswered = false;
    at = 0;
    while (at + 5 <= size) {
        const std::size_t length = std::min<std::size_t>(data[at + 4], size - at - 5);
        const char *bytes = reinterpret_cast<const char *>(data + at + 5);
        boardAnswered = boardAnswered || (std::memcmp(data + at, &board.s_addr, 4) == 0 &&
                                          strnlen(bytes, length) == std::strlen(kDiscoveryProbe) &&
                                          std::memcmp(bytes, kDiscoveryProbe, 13) == 0);
        at += 5 + length;
    }
    FUZZ_CHECK(checkFound == boardAnswered);
    return 0;
}
