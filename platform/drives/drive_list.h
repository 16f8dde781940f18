#pragma once
// Removable drives with their volume labels: the Linux counterpart of the
// removable drive letters. Reads files only; any thread.
#include "drive_roots.h"

#include <optional>
#include <string>
#include <vector>

namespace r57::platform {

struct Drive {
    std::string root;                 // mount point with a trailing '/'
    std::optional<std::string> label; // empty when the label cannot be read
    std::string device;               // block device node; empty for simulated drives
    bool simulated = false;
};

// Simulated drives first, in the order declared (only those whose folder
// exists), then the mounted removable filesystems in mount-point order.
std::vector<Drive> listRemovableDrives(const DriveRoots &roots);

// "LABEL=PATH;LABEL=PATH"; malformed items are skipped.
std::vector<Drive> parseSimulatedDrives(const std::string &declaration);

} // namespace r57::platform
