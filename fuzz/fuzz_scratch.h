#pragma once
// A folder of the fuzz target's own for the files it writes, removed when
// the process ends normally. In memory (/dev/shm) when there is one: the
// rewrites sync their files, which on a disk makes each run take
// milliseconds.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class FuzzScratch {
public:
    explicit FuzzScratch(const char *name) {
        std::error_code error;
        const std::filesystem::path memory = "/dev/shm";
        const std::filesystem::path base = std::filesystem::is_directory(memory, error)
                                               ? memory
                                               : std::filesystem::temp_directory_path();
        std::string pattern = (base / (std::string("r57-fuzz-") + name + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_path = pattern;
    }
    ~FuzzScratch() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    FuzzScratch(const FuzzScratch &) = delete;
    FuzzScratch &operator=(const FuzzScratch &) = delete;

    const std::filesystem::path &path() const { return m_path; }

private:
    std::filesystem::path m_path;
};
