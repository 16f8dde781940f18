/*
 * Clears the earlier file at construction and remembers the size and time of any that survives;
 * arrived() compares the file's current stamp with that record.
 */
#include "fresh_file.h"

#include <system_error>

namespace r57::capture {

namespace fs = std::filesystem;

FreshFile::FreshFile(fs::path file) : m_file(std::move(file)) {
    std::error_code ignored;
    fs::remove(m_file, ignored);
    m_left = stampOf(m_file);
}

std::optional<FreshFile::Stamp> FreshFile::stampOf(const fs::path &file) {
    std::error_code error;
    Stamp stamp;
    stamp.size = fs::file_size(file, error);
    if (error) {
        return std::nullopt;
    }
    stamp.written = fs::last_write_time(file, error);
    if (error) {
        return std::nullopt;
    }
    return stamp;
}

bool FreshFile::arrived() const {
    const auto now = stampOf(m_file);
    // With nothing left over, m_left is empty, so any readable stamp counts as arrived.
    return now && now != m_left;
}

} // namespace r57::capture
