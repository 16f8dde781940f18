#pragma once
// A fixed day for the generated names the tests expect, at noon local time
// so that no time zone moves it to another date.
#include <ctime>

namespace r57::testing {

inline std::time_t localNoon(int year, int month, int day) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return std::mktime(&local);
}

} // namespace r57::testing
