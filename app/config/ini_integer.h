#pragma once
// How an integer key's text becomes a number: a text longer than two
// characters that starts with "0x" or "0X" is hexadecimal; otherwise an
// optional sign and decimal digits, or "$" and hexadecimal digits. Nothing
// when the text does not convert (the empty text included) or does not fit
// in 32 bits; eight hexadecimal digits wrap to a negative number.
#include <cstdint>
#include <optional>
#include <string_view>

namespace r57::config {

std::optional<std::int32_t> parseIniInteger(std::string_view text);

} // namespace r57::config
