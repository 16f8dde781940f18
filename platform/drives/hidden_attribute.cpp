/*
 * Reads and writes a folder's DOS hidden bit, and where it lives depends on the filesystem of an
 * open descriptor. On FAT the FAT driver's ioctls give the real attribute; elsewhere it is the
 * user.DOSATTRIB extended attribute, held as hex text. Both public functions open the path as a
 * directory first, so a missing path or a plain file fails before any attribute is touched. Both
 * also clear ec on entry, so it is set only by this call's failure.
 */
#include "hidden_attribute.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/msdos_fs.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace r57::platform {

namespace {

constexpr const char *AttributeName = "user.DOSATTRIB";

// Owns a descriptor and closes it when it goes out of scope, so every early return releases it.
// Copying is deleted so that two owners never close the same descriptor.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// Must be called straight after the failing system call, before anything else can overwrite errno.
std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Only the FAT driver gets the FAT ioctls: their numbers may mean
// something else to other filesystems.
bool onFat(int fd) {
    struct statfs info {};
    return ::fstatfs(fd, &info) == 0 && info.f_type == MSDOS_SUPER_MAGIC;
}

std::optional<bool> hiddenFromXattr(const std::string &path, std::error_code &ec) {
    char text[64] = {};
    // At most 63 bytes are read, so text[size] below stays inside the buffer for the terminator.
    const ssize_t size = ::getxattr(path.c_str(), AttributeName, text, sizeof text - 1);
    if (size < 0) {
        if (errno == ENODATA) {
            return false; // never marked: a normal folder
        }
        ec = lastError();
        return std::nullopt;
    }
    text[size] = '\0';
    char *end = nullptr;
    errno = 0;
    // Base 16 also accepts a "0x" prefix, so "0x2" gives 2. Text with no leading hex digit leaves
    // end at text and is rejected, while trailing characters after the digits are ignored.
    const unsigned long bits = std::strtoul(text, &end, 16);
    if (end == text || errno != 0) {
        ec = std::make_error_code(std::errc::illegal_byte_sequence);
        return std::nullopt;
    }
    return (bits & DosAttributeHidden) != 0;
}

bool setXattr(const std::string &path, bool hidden, std::error_code &ec) {
    char text[16];
    // Writes "0x2" or "0x0" as the whole value, so any other bits stored in the attribute are
    // replaced.
    const int length = std::snprintf(text, sizeof text, "0x%x", hidden ? DosAttributeHidden : 0u);
    if (::setxattr(path.c_str(), AttributeName, text, static_cast<std::size_t>(length), 0) != 0) {
        ec = lastError();
        return false;
    }
    return true;
}

} // namespace

std::optional<bool> isFolderHidden(const std::string &path, std::error_code &ec) {
    ec.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        ec = lastError();
        return std::nullopt;
    }
    if (!onFat(fd.get())) {
        return hiddenFromXattr(path, ec);
    }
    std::uint32_t attributes = 0;
    // The ioctl fills a 32-bit attribute set, and only the hidden bit is looked at.
    if (::ioctl(fd.get(), FAT_IOCTL_GET_ATTRIBUTES, &attributes) != 0) {
        ec = lastError();
        return std::nullopt;
    }
    return (attributes & ATTR_HIDDEN) != 0;
}

bool setFolderHidden(const std::string &path, bool hidden, std::error_code &ec) {
    ec.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) {
        ec = lastError();
        return false;
    }
    if (!onFat(fd.get())) {
        return setXattr(path, hidden, ec);
    }
    // The FAT driver keeps the directory bit itself.
    std::uint32_t attributes = hidden ? ATTR_HIDDEN : ATTR_NONE;
    if (::ioctl(fd.get(), FAT_IOCTL_SET_ATTRIBUTES, &attributes) != 0) {
        ec = lastError();
        return false;
    }
    return true;
}

} // namespace r57::platform
