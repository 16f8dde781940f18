/*
 * Finds a block device's volume label in two ways: first through the by-label symbolic links that
 * udev keeps under devRoot, then by having libblkid read the device's superblock. Both device
 * lookups go through roots.devRoot, so a test can point them at its own folder.
 */
#include "volume_label.h"

#include <blkid/blkid.h>

#include <charconv>
#include <filesystem>
#include <memory>
#include <system_error>

namespace r57::platform {

namespace fs = std::filesystem;

namespace {

// Each by-label entry is a link named after the escaped label that points at the device node.
std::optional<std::string> labelFromLinks(const DriveRoots &roots, const std::string &device) {
    const fs::path dir = fs::path(roots.devRoot) / "disk" / "by-label";
    const std::string wanted = fs::path(device).filename().string();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) {
        return std::nullopt;
    }
    for (const auto &entry : it) {
        std::error_code linkEc;
        const fs::path target = fs::read_symlink(entry.path(), linkEc);
        // Only the last path component is compared, e.g. a link target "../../sdb1" matches the
        // device "/dev/sdb1" through "sdb1".
        if (!linkEc && target.filename().string() == wanted) {
            return decodeUdevName(entry.path().filename().string());
        }
    }
    return std::nullopt;
}

std::optional<std::string> labelFromProbe(const std::string &devicePath) {
    using Probe = std::unique_ptr<blkid_struct_probe, decltype(&blkid_free_probe)>;
    // The unique_ptr frees the probe on every return path below.
    Probe probe(blkid_new_probe_from_filename(devicePath.c_str()), &blkid_free_probe);
    if (!probe) {
        return std::nullopt;
    }
    blkid_probe_enable_superblocks(probe.get(), 1);
    // Only the label is asked for, not the UUID or type.
    blkid_probe_set_superblocks_flags(probe.get(), BLKID_SUBLKS_LABEL);
    // A nonzero result covers both "nothing found" and an ambiguous result.
    if (blkid_do_safeprobe(probe.get()) != 0) {
        return std::nullopt;
    }
    const char *value = nullptr;
    std::size_t length = 0;
    if (blkid_probe_lookup_value(probe.get(), "LABEL", &value, &length) != 0 || !value) {
        return std::nullopt;
    }
    std::string label(value, length);
    // Trailing NULs are dropped, in case the reported length counts the terminator.
    while (!label.empty() && label.back() == '\0') {
        label.pop_back();
    }
    return label;
}

} // namespace

std::string decodeUdevName(const std::string &name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A backslash, 'x' and two hex digits become one byte, e.g. "My\x20Disk" gives "My Disk";
        // anything else, including a backslash not followed by two hex digits, is copied as it
        // stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            const char *digits = name.data() + i + 2;
            unsigned value = 0;
            const auto [end, error] = std::from_chars(digits, digits + 2, value, 16);
            if (error == std::errc() && end == digits + 2) {
                out.push_back(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.push_back(name[i]);
    }
    return out;
}

std::optional<std::string> readVolumeLabel(const DriveRoots &roots, const std::string &device) {
    if (device.empty()) {
        return std::nullopt;
    }
    if (auto label = labelFromLinks(roots, device)) {
        return label;
    }
    // Device nodes are looked up under devRoot so that tests can use image files.
    std::string devicePath = device;
    // With devRoot "/tmp/t", "/dev/sdb1" becomes "/tmp/t/sdb1"; other paths are probed as given.
    if (device.rfind("/dev/", 0) == 0) {
        devicePath = (fs::path(roots.devRoot) / device.substr(5)).string();
    }
    return labelFromProbe(devicePath);
}

} // namespace r57::platform
