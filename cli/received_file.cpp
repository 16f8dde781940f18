/*
 * Judges whether a received image file is whole, by its format. A PNG is walked chunk by chunk
 * until an IEND that fits in the file, a JPEG must end with its end marker, and anything else is
 * Unknown. TemporaryFile makes an empty hidden file beside the target with mkstemp. commit() syncs
 * that file, gives it the permissions the umask allows and renames it over the target, and the
 * destructor removes the file if no commit succeeded.
 */
#include "received_file.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace r57::cli {

namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t bigEndian32(const std::uint8_t *p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Walks the chunks; complete when IEND arrives whole.
ReceivedImage checkPng(std::ifstream &in, std::uintmax_t size) {
    // Chunks begin right after the 8-byte signature. Each has a 4-byte length, a 4-byte type, its
    // data and a 4-byte CRC, hence the 12.
    std::uintmax_t offset = kPngSignature.size();
    while (offset + 12 <= size) {
        std::uint8_t head[8];
        in.seekg(static_cast<std::streamoff>(offset));
        if (!in.read(reinterpret_cast<char *>(head), sizeof head)) {
            return ReceivedImage::Truncated;
        }
        const std::uintmax_t length = bigEndian32(head);
        // Example: an IEND chunk at offset 100 with length 0 ends at 112, so a 112-byte file is
        // Complete. In a 111-byte file the loop test fails at 100 and the result is Truncated.
        const std::uintmax_t end = offset + 12 + length;
        if (end > size) {
            return ReceivedImage::Truncated;
        }
        if (head[4] == 'I' && head[5] == 'E' && head[6] == 'N' && head[7] == 'D') {
            return ReceivedImage::Complete;
        }
        offset = end;
    }
    return ReceivedImage::Truncated;
}

} // namespace

ReceivedImage checkReceivedImage(const std::filesystem::path &file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error || size == 0) {
        return ReceivedImage::Missing;
    }
    std::ifstream in(file, std::ios::binary);
    std::array<std::uint8_t, 8> start{};
    if (!in.read(reinterpret_cast<char *>(start.data()),
                 static_cast<std::streamsize>(std::min<std::uintmax_t>(size, start.size())))) {
        // A failed read counts as Missing, unless the file is under 8 bytes, in which case it
        // counts as Unknown.
        return size < start.size() ? ReceivedImage::Unknown : ReceivedImage::Missing;
    }
    if (size >= kPngSignature.size() && start == kPngSignature) {
        return checkPng(in, size);
    }
    // A JPEG starts with FF D8 and is complete only when its last two bytes are FF D9. The size
    // check makes a 2- or 3-byte file Truncated instead of letting the start marker serve as the
    // end.
    if (start[0] == 0xFF && start[1] == 0xD8) {
        std::uint8_t tail[2];
        in.seekg(-2, std::ios::end);
        if (size >= 4 && in.read(reinterpret_cast<char *>(tail), 2) && tail[0] == 0xFF &&
            tail[1] == 0xD9) {
            return ReceivedImage::Complete;
        }
        return ReceivedImage::Truncated;
    }
    return ReceivedImage::Unknown;
}

TemporaryFile::~TemporaryFile() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove(m_path, ignored);
    }
}

bool TemporaryFile::create(const std::filesystem::path &target) {
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    // Example: target out/pic.png gives out/.pic.png.XXXXXX, and mkstemp replaces the Xs. Keeping
    // the file in the target's folder keeps the later rename on one file system.
    std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkstemp writes the chosen name into its argument, so it needs a writable, null-terminated
    // copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    // Only the name is kept; commit reopens the file by path.
    m_path = name.data();
    return true;
}

std::string TemporaryFile::commit(const std::filesystem::path &target) {
    const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return std::error_code(errno, std::generic_category()).message();
    }
    // mkstemp made the file private; give it what any new file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // Example: a umask of 022 gives 0644.
    const bool synced = ::fchmod(fd, 0666 & ~mask) == 0 && ::fsync(fd) == 0;
    // errno is saved before close, which could overwrite it.
    const int syncError = errno;
    ::close(fd);
    if (!synced) {
        return std::error_code(syncError, std::generic_category()).message();
    }
    if (std::rename(m_path.c_str(), target.c_str()) != 0) {
        return std::error_code(errno, std::generic_category()).message();
    }
    // Clearing the path stops the destructor from deleting the file that now sits at target.
    m_path.clear();
    return {};
}

} // namespace r57::cli
