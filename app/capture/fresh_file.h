#pragma once
// A file that a command makes, told apart from one an earlier command left
// under the same name. The old file is removed before the command goes out;
// where it cannot be (a drive mounted read-only), its size and time are kept
// and only a file that differs from them counts as new. Any thread, one at
// a time.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace r57::capture {

class FreshFile {
public:
    explicit FreshFile(std::filesystem::path file);

    // The command's own file is there.
    bool arrived() const;

private:
    struct Stamp {
        std::uintmax_t size = 0;
        std::filesystem::file_time_type written;
        bool operator==(const Stamp &) const = default;
    };
    static std::optional<Stamp> stampOf(const std::filesystem::path &file);

    std::filesystem::path m_file;
    std::optional<Stamp> m_left; // the earlier file that could not be removed
};

} // namespace r57::capture
