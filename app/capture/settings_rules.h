#pragma once
// The settings dialog's rules, free of any window so that tests can drive them.
#include "capture/connection_rules.h"
#include "config/ini_settings.h"
#include "image/composition/smooth_projection.h"
#include "image/geometry/monitor_table.h"

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace r57::capture {

enum class SettingsProblem { None, Address, Port };

// Only the characters are checked: digits and dots for the address, digits
// and a value of at most 65535 for the port; empty fields pass. When both are
// wrong the address is the one reported.
SettingsProblem checkConnectionFields(std::string_view address, std::string_view port);

// The port to apply once the check passed: the field's value, or the default
// port when the field is empty.
int portFromField(std::string_view port);

// The address part of a board list entry such as "192.168.0.10 (R-57)", or an
// empty text for an entry that is not an address (such as "Board not found").
std::string addressFromBoardListEntry(std::string_view entry);

// The monitor list: per table entry, the display text of the first of the
// digits 1 to 5 that the device name (after its last backslash) contains.
// A name with none of them is listed under its own name so that list
// positions and table entries stay aligned.
std::vector<std::string> monitorListEntries(const image::MonitorTable &table,
                                            const std::array<std::string, 5> &displayTexts);

// A search may start only when two whole seconds passed since the last board
// command.
bool boardSearchAllowed(std::time_t now, std::time_t lastBoardCommand);

// The smoothing kernels of the settings' [Filters] (Filter*, FilterL*).
image::SmoothingKernels settingsKernels(const config::IniSettings &settings);

} // namespace r57::capture
