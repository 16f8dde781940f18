/*
 * Converts an integer key's text to a 32-bit number. Decimal text is range-checked against the
 * signed limits. Hexadecimal text may use all 32 bits and is reinterpreted as signed.
 */
#include "ini_integer.h"

namespace r57::config {
namespace {

// Returns the digit's value, or -1 for any character that is not a hexadecimal digit.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

std::optional<std::int32_t> parseIniInteger(std::string_view text) {
    bool hex = false;
    // "0x" alone is not long enough to be hexadecimal here, so it fails on the 'x' as decimal
    // text.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = true;
        text.remove_prefix(2);
    }
    bool negative = false;
    // A sign is accepted only before decimal or "$" text, so "-$1" is allowed but "0x-1" fails on
    // the '-'.
    if (!hex && !text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (!hex && !text.empty() && text.front() == '$') {
        hex = true;
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    if (hex) {
        for (const char c : text) {
            const int digit = hexDigit(c);
            if (digit < 0) {
                return std::nullopt;
            }
            value = value * 16 + static_cast<std::uint64_t>(digit);
            // The check after every digit keeps the 64-bit value from overflowing, while leading
            // zeros still pass: "$00000000FF" gives 255.
            if (value > 0xFFFFFFFFu) {
                return std::nullopt;
            }
        }
        auto bits = static_cast<std::uint32_t>(value);
        if (negative) {
            // Negation is done in unsigned arithmetic: "-$1" gives 0xFFFFFFFF, which is -1.
            bits = 0u - bits;
        }
        return static_cast<std::int32_t>(bits);
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0x80000000u) {
            return std::nullopt;
        }
    }
    if (negative) {
        return static_cast<std::int32_t>(-static_cast<std::int64_t>(value));
    }
    if (value > 0x7FFFFFFFu) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace r57::config
