/*
 * Shape checks and parsers for the board connection's address, port, password text and board list.
 */
#include "connection_rules.h"

#include <algorithm>

namespace r57::capture {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool addressLooksValid(std::string_view address) {
    if (address.size() < 7 || address.size() > 15) {
        return false;
    }
    if (!std::all_of(address.begin(), address.end(),
                     [](char c) { return isDigit(c) || c == '.'; })) {
        return false;
    }
    return std::count(address.begin(), address.end(), '.') == 3;
}

bool portInRange(int port) {
    return port >= 0 && port <= 65535;
}

std::optional<int> passwordFromText(std::string_view text) {
    if (text.empty()) {
        return 0;
    }
    // Nine digits at most keep the value within an int, since 999999999 is below 2^31.
    if (text.size() > 9 || !std::all_of(text.begin(), text.end(), isDigit)) {
        return std::nullopt;
    }
    int value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
    }
    return value;
}

std::vector<std::string> splitBoardList(std::string_view list) {
    // An entry is cut to the 24 characters the list walk keeps per address.
    constexpr std::size_t maxEntry = 24;
    std::vector<std::string> addresses;
    std::string current;
    for (char c : list) {
        if (c == ';') {
            // An empty entry between two ";" is kept as an empty string. For "a;b;c", only "a" and
            // "b" are returned, because "c" has no closing ";".
            addresses.push_back(current);
            current.clear();
        } else if (current.size() < maxEntry) {
            current.push_back(c);
        }
    }
    return addresses;
}

} // namespace r57::capture
