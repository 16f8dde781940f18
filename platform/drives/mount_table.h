#pragma once
// Parsing of /proc/self/mountinfo. Pure; any thread.
#include <istream>
#include <string>
#include <vector>

namespace r57::platform {

struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string root;       // the mounted part of the filesystem ("/" unless a bind mount)
    std::string mountPoint; // unescaped
    std::string fsType;
    std::string source; // usually the device node, e.g. /dev/sdb1
};

// Lines that do not have the mountinfo layout are skipped.
std::vector<MountEntry> parseMountInfo(std::istream &in);

// Undoes the kernel's octal escapes (\040 for a space and so on).
std::string unescapeMountField(const std::string &field);

} // namespace r57::platform
