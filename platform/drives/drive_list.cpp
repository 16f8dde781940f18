/*
 * Builds the list of removable drives: the simulated folders from the declaration come first, each
 * kept only if its folder exists, then the mounted filesystems read from the mount table. Mount
 * entries are narrowed to whole-volume mounts and made unique by mount point, so the last one
 * wins. They are then kept only when sysfs marks their block device, or its parent disk, as
 * removable. Every root ends in '/', so callers can append file names to it directly.
 */
#include "drive_list.h"

#include "mount_table.h"
#include "volume_label.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

namespace r57::platform {

namespace fs = std::filesystem;

namespace {

// Adds '/' only when it is not already there; an empty path becomes "/".
std::string withTrailingSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path.push_back('/');
    }
    return path;
}

// Takes the first non-blank character of a sysfs flag file. It returns false when the file is
// missing or empty, and leaves value untouched in that case; any character other than '1' counts
// as not removable.
bool readFlag(const fs::path &file, bool &value) {
    std::ifstream in(file);
    char c = 0;
    if (!(in >> c)) {
        return false;
    }
    value = c == '1';
    return true;
}

// A partition has no "removable" of its own; its parent disk has.
bool isRemovableDevice(const DriveRoots &roots, unsigned major, unsigned minor) {
    const fs::path dev = fs::path(roots.sysRoot) / "dev" / "block" /
                         (std::to_string(major) + ":" + std::to_string(minor));
    bool removable = false;
    if (readFlag(dev / "removable", removable)) {
        return removable;
    }
    // The kernel resolves the link before "..", so this reaches the parent disk.
    if (readFlag(fs::path(dev.string() + "/../removable"), removable)) {
        return removable;
    }
    return false;
}

} // namespace

DriveRoots systemDriveRoots() {
    DriveRoots roots;
    if (const char *declared = std::getenv("R57_SIMULATED_DRIVES")) {
        roots.simulatedDrives = declared;
    }
    return roots;
}

std::vector<Drive> parseSimulatedDrives(const std::string &declaration) {
    std::vector<Drive> drives;
    std::size_t start = 0;
    // The "<=" makes the loop also visit the empty item after a trailing ';'. For example, "A=/x;"
    // gives the items "A=/x" and "", and the empty one is skipped; an empty declaration is checked
    // once and gives nothing.
    while (start <= declaration.size()) {
        std::size_t end = declaration.find(';', start);
        if (end == std::string::npos) {
            end = declaration.size();
        }
        const std::string item = declaration.substr(start, end - start);
        const auto equals = item.find('=');
        // An item needs a '=' with at least one character after it, so "A=" and "name" are
        // dropped, while "=/x" is kept with an empty label.
        if (equals != std::string::npos && equals + 1 < item.size()) {
            Drive drive;
            drive.label = item.substr(0, equals);
            drive.root = withTrailingSlash(item.substr(equals + 1));
            drive.simulated = true;
            drives.push_back(std::move(drive));
        }
        start = end + 1;
    }
    return drives;
}

std::vector<Drive> listRemovableDrives(const DriveRoots &roots) {
    std::vector<Drive> drives;
    for (auto &drive : parseSimulatedDrives(roots.simulatedDrives)) {
        std::error_code ec;
        // The error_code form keeps a bad path from throwing; such a folder is just left out.
        if (fs::is_directory(drive.root, ec)) {
            drives.push_back(std::move(drive));
        }
    }

    std::ifstream in(roots.mountInfo);
    // When the mount table cannot be opened, only the simulated drives are returned.
    if (!in) {
        return drives;
    }
    // A later mount on the same point hides the earlier one.
    std::map<std::string, MountEntry> byMountPoint;
    for (auto &entry : parseMountInfo(in)) {
        if (entry.root != "/") {
            continue; // bind mount of a sub-folder, not a volume
        }
        byMountPoint[entry.mountPoint] = std::move(entry);
    }
    for (const auto &[mountPoint, entry] : byMountPoint) {
        // Major 0 is the kernel's number for filesystems without a block device, so these never
        // reach the sysfs lookup.
        if (entry.major == 0 || !isRemovableDevice(roots, entry.major, entry.minor)) {
            continue;
        }
        Drive drive;
        drive.root = withTrailingSlash(mountPoint);
        drive.device = entry.source;
        drive.label = readVolumeLabel(roots, entry.source);
        drives.push_back(std::move(drive));
    }
    return drives;
}

} // namespace r57::platform
