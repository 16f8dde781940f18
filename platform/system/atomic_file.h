#pragma once
// Replacing a file so that a failed write never destroys it: the bytes go to
// a temporary file in the target's folder, which commit() flushes to disk and
// renames over the target. Without a successful commit the temporary file is
// removed and an earlier target stays as it was. An existing target keeps its
// permissions; a symbolic link is followed; a target that exists but is not a
// regular file (device, folder, pipe) is refused. One thread at a time per object.
#include <cstddef>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

namespace r57::platform {

class AtomicFile {
public:
    // Creates the temporary file; ok() tells whether that worked.
    explicit AtomicFile(const std::filesystem::path &target);
    ~AtomicFile();
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool ok() const { return m_error == 0; }
    // errno of the first failure, 0 when none.
    int error() const { return m_error; }
    // False when the temporary file could not be created.
    bool opened() const { return m_opened; }

    // Buffered; false once anything failed.
    bool write(const void *bytes, std::size_t size);
    // Flushes, syncs, closes and renames over the target. False on any
    // failure, after which the temporary file is gone.
    bool commit();

    const std::filesystem::path &temporaryPath() const { return m_temporary; }

private:
    bool flushBuffer();
    void fail(int error);
    void discard();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::vector<unsigned char> m_buffer;
    int m_fd = -1;
    int m_error = 0;
    bool m_opened = false;
    bool m_committed = false;
};

// Writes `bytes` as the new contents of `file` through an AtomicFile.
// Returns the error of the step that failed; the old file is then untouched.
// A target that exists but is not a regular file is refused.
std::error_code replaceFileContents(const std::filesystem::path &file, std::string_view bytes);

} // namespace r57::platform
