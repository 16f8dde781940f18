/*
 * Reads and writes the single "SaveFolder=" line of the state file. LoadSaveFolder scans the lines
 * for the key and settles on the first match, and StoreSaveFolder rewrites the whole file through
 * the platform's replace call.
 */
#include "save_folder_store.h"

#include "platform/system/atomic_file.h"

#include <fstream>
#include <string>
#include <system_error>

namespace r57::output {

namespace {
constexpr std::string_view kKey = "SaveFolder=";
constexpr std::size_t kLargestFile = 64 * 1024;
} // namespace

std::optional<std::filesystem::path> LoadSaveFolder(const std::filesystem::path &stateFile) {
    std::error_code error;
    // A missing file, one that is not a regular file, one over 64 KiB, or any filesystem error
    // gives nothing before the file is opened.
    if (!std::filesystem::is_regular_file(stateFile, error) ||
        std::filesystem::file_size(stateFile, error) > kLargestFile || error) {
        return std::nullopt;
    }
    std::ifstream in(stateFile, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // Strips the CR so that a file with CRLF line ends still yields the bare path.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.compare(0, kKey.size(), kKey) != 0) {
            continue;
        }
        const std::filesystem::path folder = line.substr(kKey.size());
        if (folder.is_absolute() && std::filesystem::is_directory(folder, error)) {
            return folder;
        }
        // Only the first key line counts: a relative or vanished folder ends the search instead of
        // trying later lines.
        return std::nullopt;
    }
    return std::nullopt;
}

bool StoreSaveFolder(const std::filesystem::path &stateFile, const std::filesystem::path &folder) {
    const std::string text = folder.string();
    // An empty path, or one holding a line break, could not be read back as one line, so it is
    // refused.
    if (text.empty() || text.find_first_of("\r\n") != std::string::npos) {
        return false;
    }
    const std::string contents = std::string(kKey) + text + "\n";
    // A zero (false) answer from replaceFileContents means the file was written, hence the
    // negation.
    return !platform::replaceFileContents(stateFile, contents);
}

} // namespace r57::output
