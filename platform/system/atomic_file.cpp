/*
 * Writes the new contents into a temporary file beside the target, collecting them in a buffer
 * that is written out whenever it fills. commit flushes the rest, syncs and closes the file,
 * renames it over the target and syncs the folder. The first failure is stored in m_error and
 * stops all later writes. discard, run by a failed commit or by the destructor of an uncommitted
 * object, closes and deletes the temporary file.
 */
#include "platform/system/atomic_file.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace r57::platform {

namespace {

// write sends the buffer to the file each time it holds exactly this many bytes; commit sends
// whatever is left.
constexpr std::size_t kBufferSize = 256 * 1024;
// Enough of the target's name to recognise a left-over temporary file, short
// enough that a target name of the longest allowed length still leaves room.
constexpr std::size_t kNameKept = 64;

// A symbolic link is followed, so that the file it names gets the new
// contents rather than the link being replaced by a plain file.
std::filesystem::path resolveTarget(const std::filesystem::path &target) {
    std::error_code error;
    // symlink_status does not follow the link; weakly_canonical then resolves it even when the
    // file it names does not exist yet. If resolving fails, the link's own path is used.
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(target, error))) {
        std::filesystem::path resolved = std::filesystem::weakly_canonical(target, error);
        if (!error) {
            return resolved;
        }
    }
    return target;
}

void syncFolder(const std::filesystem::path &folder) {
    // An empty parent means a bare name in the current folder. Syncing the folder makes the rename
    // itself durable.
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

AtomicFile::AtomicFile(const std::filesystem::path &target) : m_target(resolveTarget(target)) {
    const std::filesystem::path folder = m_target.parent_path();
    const std::string name = m_target.filename().string();
    // A path ending in a separator has no file name to replace.
    if (name.empty()) {
        m_error = EISDIR;
        return;
    }
    // The earlier file keeps its permissions; a new one gets the usual
    // 0666 less the umask, as a plain create would give it.
    struct stat existing {};
    const bool exists = ::stat(m_target.c_str(), &existing) == 0;
    // Renaming over a device, folder or pipe would replace it with a plain
    // file (a save to /dev/full would destroy the device node).
    if (exists && !S_ISREG(existing.st_mode)) {
        m_error = S_ISDIR(existing.st_mode) ? EISDIR : EINVAL;
        return;
    }
    const bool hasExisting = exists;
    // The name holds the process id and 24 bits of a clock value, stepped by 7919 on each attempt,
    // e.g. "notes.txt" in process 1234 gives ".notes.txt.1234.<six hex digits>.tmp".
    const auto seed = static_cast<unsigned long long>(
        std::chrono::steady_clock::now().time_since_epoch().count());
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[64];
        std::snprintf(suffix, sizeof suffix, ".%d.%llx.tmp", static_cast<int>(::getpid()),
                      (seed + static_cast<unsigned long long>(attempt) * 7919ULL) & 0xffffffULL);
        m_temporary = folder / ("." + name.substr(0, kNameKept) + suffix);
        m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // O_EXCL means an existing file is never reused; only a name clash tries again, and any
        // other error ends the loop.
        if (m_fd >= 0 || errno != EEXIST) {
            break;
        }
    }
    if (m_fd < 0) {
        // After 100 clashes errno is still EEXIST; the fallback covers an errno left at 0.
        m_error = errno != 0 ? errno : EEXIST;
        m_temporary.clear();
        return;
    }
    m_opened = true;
    // The open gives 0666 less the umask, so an existing target's mode is copied onto the
    // temporary file explicitly.
    if (hasExisting) {
        ::fchmod(m_fd, existing.st_mode & 07777);
    }
    m_buffer.reserve(kBufferSize);
}

AtomicFile::~AtomicFile() {
    if (!m_committed) {
        discard();
    }
}

// Only the first failure is kept, and a 0 passed in is recorded as EIO so that ok() still turns
// false.
void AtomicFile::fail(int error) {
    if (m_error == 0) {
        m_error = error != 0 ? error : EIO;
    }
}

// Can be run more than once, since each part clears what it released.
void AtomicFile::discard() {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty()) {
        ::unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

bool AtomicFile::flushBuffer() {
    const unsigned char *p = m_buffer.data();
    std::size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(errno);
            return false;
        }
        // A write that makes no progress is a failure, so this loop cannot spin forever.
        if (n == 0) {
            fail(EIO);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    m_buffer.clear();
    return true;
}

bool AtomicFile::write(const void *bytes, std::size_t size) {
    if (m_error != 0 || m_fd < 0) {
        return false;
    }
    const auto *p = static_cast<const unsigned char *>(bytes);
    while (size > 0) {
        // With 200 KiB buffered, a 100 KiB write takes 56 KiB, flushes the full buffer, and keeps
        // the other 44 KiB buffered.
        const std::size_t room = kBufferSize - m_buffer.size();
        const std::size_t take = size < room ? size : room;
        m_buffer.insert(m_buffer.end(), p, p + take);
        p += take;
        size -= take;
        if (m_buffer.size() == kBufferSize && !flushBuffer()) {
            return false;
        }
    }
    return true;
}

bool AtomicFile::commit() {
    // An earlier failure, or a file that never opened, ends up as EBADF only when nothing was
    // recorded before.
    if (m_error == 0 && m_fd >= 0 && flushBuffer()) {
        if (::fsync(m_fd) != 0) {
            fail(errno);
        } else {
            // m_fd is cleared before close so that discard never closes the same descriptor twice.
            const int fd = m_fd;
            m_fd = -1;
            if (::close(fd) != 0 || ::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
                fail(errno);
            } else {
                m_committed = true;
                m_temporary.clear();
                // From here on the target holds the new contents; a failed folder sync is not
                // reported.
                syncFolder(m_target.parent_path());
                return true;
            }
        }
    } else {
        fail(EBADF);
    }
    discard();
    return false;
}

std::error_code replaceFileContents(const std::filesystem::path &file, std::string_view bytes) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(file, ec);
    // status follows links, so a link to a device or folder is refused here before any temporary
    // file is made.
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        return std::make_error_code(std::errc::invalid_argument);
    }
    AtomicFile out(file);
    if (out.write(bytes.data(), bytes.size()) && out.commit()) {
        return {};
    }
    // out.error() holds the errno of the first failed step, which the generic category maps to a
    // standard condition.
    return {out.error(), std::generic_category()};
}

} // namespace r57::platform
