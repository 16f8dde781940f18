#pragma once
// Checks on the file the board library received, before it replaces the
// user's output file, and the temporary name it is received under. Main
// thread only.
#include <filesystem>
#include <string>

namespace r57::cli {

enum class ReceivedImage {
    Complete,  // a PNG through its IEND chunk, or a JPEG through its end marker
    Missing,   // no file or an empty one
    Truncated, // a PNG or JPEG cut short
    Unknown,   // neither format
};

ReceivedImage checkReceivedImage(const std::filesystem::path &file);

// A fresh, empty file in folder, named after target, removed again when the
// object goes unless it was moved over target with commit().
class TemporaryFile {
public:
    TemporaryFile() = default;
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    // False (with errno set) when the file cannot be created.
    bool create(const std::filesystem::path &target);
    const std::filesystem::path &path() const { return m_path; }
    // Flushes the received bytes to disk, gives the file the permissions a
    // new file would get, and renames it over target. Empty on success.
    std::string commit(const std::filesystem::path &target);

private:
    std::filesystem::path m_path;
};

} // namespace r57::cli
