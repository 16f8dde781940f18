#include "platform/system/rename_no_replace.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace r57::platform {

namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// Errors that say the file system can't do it this way, not that the name
// is taken.
bool unsupported(int error) {
    // ENOTSUP and EOPNOTSUPP are one value on Linux.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

} // namespace

std::error_code renameWithoutReplacing(const std::filesystem::path &from,
                                       const std::filesystem::path &to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    if (!unsupported(errno))
        return lastError();

    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return {};
    }
    if (!unsupported(errno))
        return lastError();

    // The name is ours once created exclusively; the rename then only
    // replaces our own empty file.
    const int fd = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return lastError();
    ::close(fd);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const std::error_code error = lastError();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

} // namespace r57::platform
