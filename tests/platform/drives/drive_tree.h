#pragma once
// A prepared mount table, sysfs and /dev in a temporary folder, so that the
// drive search runs against drives that the test declares.
#include "platform/drives/drive_roots.h"
#include "temp_folder.h"

#include <filesystem>
#include <optional>
#include <string>

namespace r57::testing {

class DriveTree {
public:
    DriveTree();
    DriveTree(const DriveTree &) = delete;
    DriveTree &operator=(const DriveTree &) = delete;

    struct Mount {
        std::string name; // folder under <tree>/media that is the mount point
        std::string disk; // e.g. "sdb"; the partition is disk + "1"
        unsigned major = 8;
        unsigned minor = 17;
        bool removable = true;
        std::optional<std::string> linkLabel{}; // entry in dev/disk/by-label, udev-escaped
        // Label in a filesystem image at dev/<partition>, for libblkid to find.
        std::optional<std::string> probeLabel{};
    };
    // Adds a mounted partition and returns its mount point (with trailing '/').
    std::string addMount(const Mount &mount);
    void appendMountInfoLine(const std::string &line);
    // An ext2 superblock is enough for libblkid to report the label.
    static void writeExt2Image(const std::filesystem::path &file, const std::string &label);

    std::filesystem::path path() const { return m_root; }
    platform::DriveRoots roots() const;

private:
    TempFolder m_folder{"r57-drives"};
    std::filesystem::path m_root = m_folder.path();
    int m_nextId = 100;
};

} // namespace r57::testing
