/*
 * Works out folders from the environment: HOME, the XDG variables, the XDG_DOCUMENTS_DIR line of
 * user-dirs.dirs and /proc/self/exe. Each public function falls back step by step, and dataFolder
 * creates the folder it returns. makePrivateTempFolder leaves the creation to mkdtemp.
 */
#include "platform/system/folders.h"

#include <cstdlib>
#include <fstream>
#include <stdlib.h> // mkdtemp
#include <string>
#include <string_view>

namespace r57::platform {
namespace {

std::optional<std::string> environment(const char *name) {
    // Nothing in the program changes its environment while it runs.
    const char *value = std::getenv(name); // NOLINT(concurrency-mt-unsafe)
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::optional<std::filesystem::path> absoluteFromEnvironment(const char *name) {
    const auto value = environment(name);
    // Relative values are ignored, as if the variable were unset.
    if (!value || !std::filesystem::path(*value).is_absolute()) {
        return std::nullopt;
    }
    return std::filesystem::path(*value);
}

std::optional<std::filesystem::path> homeFolder() {
    return absoluteFromEnvironment("HOME");
}

// The documents line of user-dirs.dirs: XDG_DOCUMENTS_DIR="$HOME/Documents".
// Only "$HOME/..." and absolute paths are valid there.
std::optional<std::filesystem::path> documentsFromUserDirs(const std::filesystem::path &home) {
    const std::filesystem::path config =
        absoluteFromEnvironment("XDG_CONFIG_HOME").value_or(home / ".config");
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
    // A missing or unreadable file gives no lines, and so nothing.
    while (std::getline(in, line)) {
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) {
            rest.remove_prefix(1);
        }
        if (!rest.starts_with(kKey)) {
            continue;
        }
        rest.remove_prefix(kKey.size());
        // The first XDG_DOCUMENTS_DIR line decides: when it is not a quoted value, no later line
        // is tried.
        if (rest.size() < 2 || rest.front() != '"' || rest.find('"', 1) == std::string_view::npos) {
            return std::nullopt;
        }
        // Only the text between the first two quotes is kept; anything after the closing quote is
        // ignored.
        rest = rest.substr(1, rest.find('"', 1) - 1);
        if (rest.starts_with("$HOME")) {
            std::string_view tail = rest.substr(5);
            // "$HOMEDocs" is refused, since "$HOME" must be followed by a slash or nothing.
            if (!tail.empty() && tail.front() != '/') {
                return std::nullopt;
            }
            while (!tail.empty() && tail.front() == '/') {
                tail.remove_prefix(1);
            }
            // "$HOME/Documents" gives home/"Documents"; "$HOME" or "$HOME/" gives home itself.
            return tail.empty() ? home : home / std::filesystem::path(tail);
        }
        if (!rest.empty() && rest.front() == '/') {
            return std::filesystem::path(rest);
        }
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::filesystem::path programFolder() {
    std::error_code ec;
    // The link names the executable's real file, so the result is the folder of the binary itself,
    // not of a link pointing at it.
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return exe.parent_path();
}

std::optional<std::filesystem::path> commonDataFolder() {
    if (auto dataHome = absoluteFromEnvironment("XDG_DATA_HOME")) {
        return dataHome;
    }
    if (const auto home = homeFolder()) {
        return *home / ".local" / "share";
    }
    return std::nullopt;
}

std::filesystem::path dataFolder(const std::optional<std::filesystem::path> &commonFolder,
                                 const std::filesystem::path &programFolderPath) {
    // An empty common folder counts as none, so the data stays beside the program.
    if (!commonFolder || commonFolder->empty()) {
        return programFolderPath;
    }
    std::filesystem::path folder = *commonFolder / "DARO Glyphboard" / "R57_Software";
    std::error_code ignored;
    // Creating the folder may fail, for example when it is read-only; the path is returned either
    // way.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

std::filesystem::path dataFolder() {
    return dataFolder(commonDataFolder(), programFolder());
}

std::filesystem::path documentsFolder() {
    if (auto documents = absoluteFromEnvironment("XDG_DOCUMENTS_DIR")) {
        return *documents;
    }
    const auto home = homeFolder();
    if (!home) {
        return {};
    }
    if (auto documents = documentsFromUserDirs(*home)) {
        return *documents;
    }
    std::error_code ec;
    // The error code keeps a failed check from throwing; the check then counts as false.
    if (std::filesystem::is_directory(*home / "Documents", ec)) {
        return *home / "Documents";
    }
    return *home;
}

std::filesystem::path makePrivateTempFolder(const std::string &prefix) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        return {};
    }
    std::string pattern = (temp / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place and creates the folder with mode 0700, so the buffer
    // then holds the final path.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    return pattern;
}

} // namespace r57::platform
