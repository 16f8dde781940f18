#pragma once
// Where the drive layer reads the system's view of mounted volumes. Tests
// point these at a prepared tree; the program uses systemDriveRoots().
#include <string>

namespace r57::platform {

struct DriveRoots {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string sysRoot = "/sys";
    std::string devRoot = "/dev";
    // Folders that stand in for removable drives: "LABEL=PATH;LABEL=PATH".
    std::string simulatedDrives;
};

// The real system, with simulated drives taken from R57_SIMULATED_DRIVES.
DriveRoots systemDriveRoots();

} // namespace r57::platform
