#pragma once
// Finding the board's drive and naming its exchange files. Reads the drive
// layer only and writes nothing; any thread.
#include "platform/drives/drive_roots.h"

#include <optional>
#include <string>

namespace r57::usb {

struct BoardDrive {
    std::string root;  // with a trailing '/'
    std::string label; // "R-57" or "R-58"
};

// The first removable drive (in the drive layer's order) whose label is a
// board model's exactly: same case, whole label.
std::optional<BoardDrive> searchBoardDrive(const platform::DriveRoots &roots);

// root + "cmd/"
std::string boardFolder(const std::string &root);
// root + "cmd/" + name
std::string boardFile(const std::string &root, const char *name);

} // namespace r57::usb
