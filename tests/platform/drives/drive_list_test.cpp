/*
 * Runs the removable-drive listing against mount tables, sysfs and /dev trees that DriveTree
 * builds in a temporary folder, so each test declares which drives exist. It covers ordering,
 * removable flags, labels from by-label links or probed images, odd mount-table lines and
 * simulated drives. It then checks mount-field unescaping, udev label decoding and the raw volume
 * read on their own.
 */
#include "drive_tree.h"

#include "platform/drives/drive_list.h"
#include "platform/drives/mount_table.h"
#include "platform/drives/raw_volume.h"
#include "platform/drives/volume_label.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using r57::platform::Drive;
using r57::platform::listRemovableDrives;
using r57::testing::DriveTree;

namespace {

// Keeps the roots in listing order, so one assertion checks the whole order.
std::vector<std::string> rootsOf(const std::vector<Drive> &drives) {
    std::vector<std::string> roots;
    for (const auto &d : drives) {
        roots.push_back(d.root);
    }
    return roots;
}

} // namespace

TEST(DriveList, RemovableMountsInMountPointOrderWithLabels) {
    DriveTree tree;
    // Declared out of order: the listing follows the mount points.
    const auto b =
        tree.addMount({.name = "b", .disk = "sdc", .major = 8, .minor = 33, .linkLabel = "R-57"});
    const auto fixed = tree.addMount({.name = "c",
                                      .disk = "sda",
                                      .major = 8,
                                      .minor = 1,
                                      .removable = false,
                                      .probeLabel = "R-57"});
    const auto a = tree.addMount(
        {.name = "a", .disk = "sdb", .major = 8, .minor = 17, .linkLabel = "R-58\\x20"});
    const auto unlabelled = tree.addMount({.name = "d", .disk = "sdd", .major = 8, .minor = 49});

    // Expected a, b, d: c is dropped for its zero removable flag despite its label, and the tree's
    // baseline lines never appear.
    const auto drives = listRemovableDrives(tree.roots());
    ASSERT_EQ(rootsOf(drives), (std::vector<std::string>{a, b, unlabelled}));
    // The udev escape \x20 comes back as a trailing space that stays part of the label.
    EXPECT_EQ(drives[0].label, "R-58 ");
    EXPECT_EQ(drives[0].device, "/dev/sdb1");
    EXPECT_EQ(drives[1].label, "R-57");
    // d has no by-label link and no image, so no label is found.
    EXPECT_FALSE(drives[2].label.has_value());
    EXPECT_FALSE(drives[0].simulated);
    (void)fixed;
}

TEST(DriveList, WholeDiskWithoutPartitionUsesItsOwnFlag) {
    DriveTree tree;
    fs::create_directories(tree.path() / "sys/devices/usb/sde");
    std::ofstream(tree.path() / "sys/devices/usb/sde/removable") << "1\n";
    // The block link points straight at the disk folder that holds the flag, with no partition
    // under it; the mount point, never created, still comes back with a trailing slash.
    fs::create_directory_symlink("../../devices/usb/sde", tree.path() / "sys/dev/block/8:64");
    tree.appendMountInfoLine("90 25 8:64 / /media/whole rw - vfat /dev/sde rw");

    const auto drives = listRemovableDrives(tree.roots());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].root, "/media/whole/");
}

TEST(DriveList, LabelProbedFromDeviceWhenNoLinkExists) {
    DriveTree tree;
    const auto root = tree.addMount({.name = "probe", .disk = "sdf", .major = 8, .minor = 81});
    DriveTree::writeExt2Image(tree.path() / "dev/sdf1", "R-57");

    const auto drives = listRemovableDrives(tree.roots());
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_EQ(drives[0].root, root);
    EXPECT_EQ(drives[0].label, "R-57");
}

TEST(DriveList, MountTableOddities) {
    DriveTree tree;
    const auto spaced = tree.addMount(
        {.name = "my stick", .disk = "sdb", .major = 8, .minor = 17, .linkLabel = "R-57"});
    // The kernel escapes the space; a bind mount of a sub-folder and junk lines are ignored.
    std::ifstream in(tree.roots().mountInfo);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    // Swaps the first "my stick" for the kernel's octal escape; the listing must still return the
    // unescaped root.
    text.replace(text.find("my stick"), 8, "my\\040stick");
    std::ofstream(tree.roots().mountInfo) << text;
    // Ignored: a mount whose root is /sub, a junk line, a non-numeric major:minor, and a line
    // without the lone '-' separator.
    tree.appendMountInfoLine("91 25 8:17 /sub /media/bound rw - vfat /dev/sdb1 rw");
    tree.appendMountInfoLine("garbage");
    tree.appendMountInfoLine("92 25 x:y / /media/bad rw - vfat /dev/sdz rw");
    tree.appendMountInfoLine("93 25 8:17 / /media/nosep rw vfat /dev/sdb1 rw");

    const auto drives = listRemovableDrives(tree.roots());
    ASSERT_EQ(rootsOf(drives), (std::vector<std::string>{spaced}));
    EXPECT_EQ(drives[0].label, "R-57");
}

TEST(DriveList, SimulatedDrivesComeFirstInDeclaredOrder) {
    DriveTree tree;
    const auto real = tree.addMount(
        {.name = "real", .disk = "sdb", .major = 8, .minor = 17, .linkLabel = "R-57"});
    const fs::path one = tree.path() / "sim1";
    const fs::path two = tree.path() / "sim2";
    fs::create_directories(one);
    fs::create_directories(two);
    auto roots = tree.roots();
    // None of "broken" (no '='), "=nolabel" (empty label) or the missing folder appears, and the
    // trailing '/' already on one is not doubled.
    roots.simulatedDrives = "R-58=" + two.string() + ";broken;=nolabel;R-57=" + one.string() +
                            "/;R-57=" + (tree.path() / "missing").string() + ";";

    const auto drives = listRemovableDrives(roots);
    // Simulated drives lead, in declared order, before any real mount.
    ASSERT_EQ(rootsOf(drives),
              (std::vector<std::string>{two.string() + "/", one.string() + "/", real}));
    EXPECT_EQ(drives[0].label, "R-58");
    EXPECT_TRUE(drives[0].simulated);
    EXPECT_EQ(drives[1].label, "R-57");
}

TEST(DriveList, MissingMountTableLeavesSimulatedOnly) {
    DriveTree tree;
    auto roots = tree.roots();
    // A missing mount table is no error; only the simulated drive remains.
    roots.mountInfo = (tree.path() / "absent").string();
    roots.simulatedDrives = "R-57=" + tree.path().string();
    const auto drives = listRemovableDrives(roots);
    ASSERT_EQ(drives.size(), 1u);
    EXPECT_TRUE(drives[0].simulated);
}

TEST(MountTable, UnescapesOctalAndKeepsOtherBackslashes) {
    EXPECT_EQ(r57::platform::unescapeMountField("a\\040b\\011c"), "a b\tc");
    // Only a backslash followed by three octal digits is decoded; \9 and the short \04 pass
    // through unchanged.
    EXPECT_EQ(r57::platform::unescapeMountField("a\\9xy\\04"), "a\\9xy\\04");
}

TEST(VolumeLabel, DecodesOnlyWholeHexEscapes) {
    // Only \x with two hex digits, in either case, decodes; short, non-hex or signed escapes and
    // \X stay as written.
    const struct {
        const char *link, *label;
    } cases[] = {
        {"R-58\\x20", "R-58 "}, {"\\x41\\x4a\\x4B", "AJK"}, {"a\\x4", "a\\x4"},
        {"\\xg1", "\\xg1"},     {"\\x-1z", "\\x-1z"},       {"\\X41", "\\X41"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(r57::platform::decodeUdevName(c.link), c.label) << c.link;
    }
}

TEST(RawVolume, FailuresGiveNoBytes) {
    // Both failure paths report zero bytes read, so zero alone marks no usable sector.
    r57::platform::VolumeSector sector{};
    Drive simulated;
    simulated.simulated = true;
    EXPECT_EQ(r57::platform::readVolumeStart(simulated, sector), 0u);
    Drive missing;
    missing.device = "/dev/r57-no-such-device";
    EXPECT_EQ(r57::platform::readVolumeStart(missing, sector), 0u);
}
