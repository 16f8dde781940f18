/*
 * Checks and conversions behind the settings dialog that need no window. The connection fields are
 * checked, then read as a port and an address, the monitor table becomes list texts, and the
 * filter settings become smoothing kernels. Each function depends only on its arguments.
 */
#include "settings_rules.h"

#include <algorithm>

namespace r57::capture {

namespace {

// std::all_of holds on an empty range, so empty fields pass.
bool allOf(std::string_view text, bool (*accept)(char)) {
    return std::all_of(text.begin(), text.end(), accept);
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isDigitOrDot(char c) {
    return isDigit(c) || c == '.';
}

} // namespace

SettingsProblem checkConnectionFields(std::string_view address, std::string_view port) {
    if (!allOf(address, isDigitOrDot)) {
        return SettingsProblem::Address;
    }
    if (!allOf(port, isDigit)) {
        return SettingsProblem::Port;
    }
    // Digits only: compare the value without overflowing on long inputs.
    const std::size_t first = port.find_first_not_of('0');
    const std::string_view significant =
        first == std::string_view::npos ? std::string_view{} : port.substr(first);
    // With the leading zeros gone, digit texts of equal length compare like numbers. "0065536"
    // leaves "65536", which is above "65535", so it fails; "000" leaves nothing and passes.
    if (significant.size() > 5 || (significant.size() == 5 && significant > "65535")) {
        return SettingsProblem::Port;
    }
    return SettingsProblem::None;
}

int portFromField(std::string_view port) {
    if (port.empty()) {
        return DefaultBoardPort;
    }
    int value = 0;
    for (char c : port) {
        // The bound is checked before the multiply, so value stays at most 655359 and the int
        // never overflows.
        if (!isDigit(c) || value > 65535) {
            return DefaultBoardPort;
        }
        value = value * 10 + (c - '0');
    }
    return value <= 65535 ? value : DefaultBoardPort;
}

std::string addressFromBoardListEntry(std::string_view entry) {
    const std::size_t blank = entry.find(' ');
    const std::size_t dot = entry.find('.');
    if (blank == std::string_view::npos || dot == std::string_view::npos || dot >= 4) {
        return {};
    }
    // Everything from the blank on is the model part " (R-57)".
    return std::string(entry.substr(0, blank));
}

std::vector<std::string> monitorListEntries(const image::MonitorTable &table,
                                            const std::array<std::string, 5> &displayTexts) {
    std::vector<std::string> entries;
    for (const image::MonitorEntry &e : table.entries) {
        // Table entries numbered 0 get no list text.
        if (e.number == 0) {
            continue;
        }
        const std::size_t slash = e.deviceName.find_last_of('\\');
        const std::string_view name = slash == std::string::npos
                                          ? std::string_view(e.deviceName)
                                          : std::string_view(e.deviceName).substr(slash + 1);
        std::string text(name);
        for (std::size_t digit = 0; digit < displayTexts.size(); ++digit) {
            // Digits are tried from 1 upward and the first one found wins, so a name like
            // DISPLAY12 takes displayTexts[0].
            if (name.find(static_cast<char>('1' + digit)) != std::string_view::npos) {
                text = displayTexts[digit];
                break;
            }
        }
        entries.push_back(std::move(text));
    }
    return entries;
}

bool boardSearchAllowed(std::time_t now, std::time_t lastBoardCommand) {
    return now - lastBoardCommand >= 2;
}

image::SmoothingKernels settingsKernels(const config::IniSettings &settings) {
    const auto convert = [](const config::FilterKernel &k) {
        image::Kernel3x3 out;
        std::copy(k.weights.begin(), k.weights.end(), out.weights.begin());
        out.divisor = k.divisor;
        return out;
    };
    return {convert(config::largeImageKernel(settings)),
            convert(config::smallImageKernel(settings))};
}

} // namespace r57::capture
