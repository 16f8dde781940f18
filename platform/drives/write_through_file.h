#pragma once
// A file written straight to the device: opened exclusively (no other
// cooperating opener), created when missing, never truncated, and synced
// before it is closed. One thread at a time per object.
#include <cstdint>
#include <span>
#include <string>

namespace r57::platform {

class WriteThroughFile {
public:
    WriteThroughFile() = default;
    ~WriteThroughFile();
    WriteThroughFile(const WriteThroughFile &) = delete;
    WriteThroughFile &operator=(const WriteThroughFile &) = delete;

    // False when the file cannot be opened or another opener holds it.
    bool open(const std::string &path);
    // Writes from the start of the file; later bytes of a longer file stay.
    bool writeFromStart(std::span<const std::uint8_t> bytes);
    // Flushes to the device and closes; false when either fails.
    bool close();

private:
    int m_fd = -1;
};

} // namespace r57::platform
