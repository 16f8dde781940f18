#pragma once
// The encoders' sink for a file that replaces its target only when written
// completely (see platform/system/atomic_file.h). One thread at a time.
#include "output/byte_sink.h"
#include "platform/system/atomic_file.h"

namespace r57::output {

class AtomicFileSink final : public ByteSink {
public:
    explicit AtomicFileSink(const std::filesystem::path &target) : m_file(target) {}

    bool ok() const { return m_file.ok(); }
    int error() const { return m_file.error(); }
    bool opened() const { return m_file.opened(); }
    bool write(const void *bytes, std::size_t size) override { return m_file.write(bytes, size); }
    bool commit() { return m_file.commit(); }
    const std::filesystem::path &temporaryPath() const { return m_file.temporaryPath(); }

private:
    platform::AtomicFile m_file;
};

} // namespace r57::output
