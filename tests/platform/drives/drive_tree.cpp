/*
 * Fakes a system inside a temporary folder: a mountinfo file, a sysfs tree that maps each
 * major:minor to a disk or partition folder with a removable flag, and a /dev tree with by-label
 * links and optional filesystem images. addMount fills in all three for one partition, and roots()
 * points the drive search at them.
 */
#include "drive_tree.h"

#include <algorithm>
#include <fstream>

namespace r57::testing {

namespace fs = std::filesystem;

DriveTree::DriveTree() {
    fs::create_directories(m_root / "sys/dev/block");
    fs::create_directories(m_root / "dev/disk/by-label");
    fs::create_directories(m_root / "media");
    // Two baseline mounts with no sys/dev/block link, which the listing has to skip.
    std::ofstream(m_root / "mountinfo") << "22 1 0:21 / /proc rw - proc proc rw\n"
                                        << "1 0 254:0 / / rw - ext4 /dev/vda rw\n";
}

platform::DriveRoots DriveTree::roots() const {
    platform::DriveRoots roots;
    roots.mountInfo = (m_root / "mountinfo").string();
    roots.sysRoot = (m_root / "sys").string();
    roots.devRoot = (m_root / "dev").string();
    return roots;
}

void DriveTree::appendMountInfoLine(const std::string &line) {
    std::ofstream(m_root / "mountinfo", std::ios::app) << line << "\n";
}

void DriveTree::writeExt2Image(const fs::path &file, const std::string &label) {
    std::string bytes(4096, '\0');
    bytes[1024 + 56] = '\x53';
    bytes[1024 + 57] = '\xEF';
    // The label is cut to 16 bytes; the rest of the 4096-byte file stays zero.
    bytes.replace(1024 + 120, std::min<std::size_t>(label.size(), 16), label.substr(0, 16));
    std::ofstream(file, std::ios::binary) << bytes;
}

std::string DriveTree::addMount(const Mount &mount) {
    const std::string partition = mount.disk + "1";
    const fs::path diskDir = m_root / "sys/devices/usb" / mount.disk;
    fs::create_directories(diskDir / partition);
    std::ofstream(diskDir / "removable") << (mount.removable ? "1\n" : "0\n");
    const std::string majMin = std::to_string(mount.major) + ":" + std::to_string(mount.minor);
    // The link is relative, from sys/dev/block up to sys/devices, so it resolves inside the tree;
    // reusing a major:minor throws here.
    fs::create_directory_symlink("../../devices/usb/" + mount.disk + "/" + partition,
                                 m_root / "sys/dev/block" / majMin);
    if (mount.linkLabel) {
        fs::create_symlink("../../" + partition, m_root / "dev/disk/by-label" / *mount.linkLabel);
    }
    if (mount.probeLabel) {
        writeExt2Image(m_root / "dev" / partition, *mount.probeLabel);
    }
    const fs::path mountPoint = m_root / "media" / mount.name;
    fs::create_directories(mountPoint);
    // Ids start at 100 and rise by one; the parent id is fixed at 25, and the fields after '-'
    // give vfat and /dev/<partition>.
    appendMountInfoLine(std::to_string(m_nextId++) + " 25 " + majMin + " / " + mountPoint.string() +
                        " rw,nosuid shared:1 - vfat /dev/" + partition + " rw");
    return mountPoint.string() + "/";
}

} // namespace r57::testing
