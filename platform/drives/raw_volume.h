#pragma once
// Reads the first sector of a drive's volume, which makes some USB devices
// refresh their view of the medium. Failures are ignored. Any thread.
#include "drive_list.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace r57::platform {

using VolumeSector = std::array<std::uint8_t, 512>;

// Bytes read (0 when the device cannot be opened or read, or for a simulated drive).
std::size_t readVolumeStart(const Drive &drive, VolumeSector &sector);

} // namespace r57::platform
