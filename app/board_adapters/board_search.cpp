/*
 * Runs the board search through two function pointers, so tests can supply fakes for the library's
 * list and type calls.
 */
#include "board_search.h"

#include "capture/settings_rules.h"

#include <boardlink.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace r57::adapters {

BoardSearchCalls boardLinkSearchCalls() {
    return {&cmdGetBoardList_C, &cmdGetBoardType_C};
}

std::vector<std::string> searchBoards(const BoardSearchCalls &calls, int localPort,
                                      const std::string &notFoundText) {
    std::vector<std::string> entries;
    // Room for the longest answers the library can give, plus a guard byte.
    std::array<char, BOARDLINK_LIST_CAPACITY + 1> list{};
    int length = 0;
    calls.list(list.data(), &length);
    // A negative length becomes 0, and a long one stops one short of the capacity, so the view
    // never reads past what the buffer holds.
    length = std::clamp(length, 0, BOARDLINK_LIST_CAPACITY - 1);
    for (const std::string &address :
         capture::splitBoardList(std::string_view(list.data(), static_cast<std::size_t>(length)))) {
        std::array<char, BOARDLINK_MODEL_CAPACITY + 1> model{};
        int modelLength = 0;
        const int result = calls.type(address.c_str(), localPort, model.data(), &modelLength);
        modelLength = std::clamp(modelLength, 0, BOARDLINK_MODEL_CAPACITY - 1);
        const std::string_view name(model.data(), static_cast<std::size_t>(modelLength));
        // A board is kept only when the type call returned 0 and the model starts with "R-". Other
        // boards are skipped silently.
        if (result == 0 && !name.empty() && name.starts_with("R-")) {
            entries.push_back(address + " (" + std::string(name) + ")");
        }
    }
    // notFoundText becomes the single entry, so the list is never empty.
    if (entries.empty()) {
        entries.push_back(notFoundText);
    }
    return entries;
}

} // namespace r57::adapters
