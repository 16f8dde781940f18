/*
 * Opens a drive's device node and reads its first sector in one positioned read, only for real
 * drives whose device lies under /dev/.
 */
#include "raw_volume.h"

#include <fcntl.h>
#include <unistd.h>

namespace r57::platform {

std::size_t readVolumeStart(const Drive &drive, VolumeSector &sector) {
    // Simulated drives and sources such as network shares or tmpfs have no device node to read.
    if (drive.simulated || drive.device.rfind("/dev/", 0) != 0) {
        return 0;
    }
    const int fd = ::open(drive.device.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return 0;
    }
    const ssize_t n = ::pread(fd, sector.data(), sector.size(), 0);
    ::close(fd);
    return n > 0 ? static_cast<std::size_t>(n) : 0;
}

} // namespace r57::platform
