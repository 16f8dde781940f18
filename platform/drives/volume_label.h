#pragma once
// Volume labels of block devices. Any thread.
#include "drive_roots.h"

#include <optional>
#include <string>

namespace r57::platform {

// The label from <devRoot>/disk/by-label (no privileges needed), else from
// probing the device with libblkid. Nothing when neither gives one.
std::optional<std::string> readVolumeLabel(const DriveRoots &roots, const std::string &device);

// Undoes udev's \xHH escapes in by-label link names.
std::string decodeUdevName(const std::string &name);

} // namespace r57::platform
