#pragma once
// Lowers the process's file size limit for one scope, so that writing past
// it fails with EFBIG as a full disk would fail with ENOSPC. SIGXFSZ is
// ignored meanwhile (its default action would end the process).
#include <csignal>
#include <cstddef>
#include <sys/resource.h>

namespace r57::output::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_previous) == 0) {
            rlimit lowered = m_previous;
            lowered.rlim_cur = bytes;
            m_active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        }
    }
    ~FileSizeLimit() {
        if (m_active) {
            ::setrlimit(RLIMIT_FSIZE, &m_previous);
        }
        std::signal(SIGXFSZ, m_previousHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_previous{};
    bool m_active = false;
    void (*m_previousHandler)(int) = SIG_DFL;
};

} // namespace r57::output::test
