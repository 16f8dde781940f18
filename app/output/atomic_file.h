#pragma once
// A file that replaces its target only when it was written completely: the
// bytes go to a temporary file in the target's folder, which commit() flushes
// to disk and renames over the target. Without a successful commit the
// temporary file is removed and an earlier target stays as it was.
// One thread at a time per object.
#include "output/byte_sink.h"

#include <filesystem>
#include <vector>

namespace r57::output {

class AtomicFile final : public ByteSink {
public:
    // Creates the temporary file; ok() tells whether that worked.
    explicit AtomicFile(const std::filesystem::path &target);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    bool ok() const { return m_error == 0; }
    // errno of the first failure, 0 when none.
    int error() const { return m_error; }
    // False when the temporary file could not be created.
    bool opened() const { return m_opened; }

    bool write(const void *bytes, std::size_t size) override;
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

} // namespace r57::output
