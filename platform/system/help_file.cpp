/*
 * Looks for the help file under three fixed names, first in the program's own folder and then in
 * the installed data folder that the build configured relative to it.
 */
#include "platform/system/help_file.h"

#include "platform/system/folders.h"

#include <array>

namespace r57::platform {

std::optional<std::filesystem::path> findHelpFile(const std::filesystem::path &folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    // The order decides when several exist: the .chm comes before either HTML file.
    static const std::array<std::filesystem::path, 3> kNames = {
        "R57Software.chm", "R57Software.html", std::filesystem::path("help") / "index.html"};
    for (const auto &name : kNames) {
        std::error_code ec;
        const std::filesystem::path candidate = folder / name;
        // With an error code, an unreadable candidate counts as absent rather than throwing.
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::filesystem::path installedDataFolder() {
    // R57_DATA_FROM_BINDIR comes from the build configuration.
    return R57_DATA_FROM_BINDIR;
}

std::optional<std::filesystem::path> helpFileFor(const std::filesystem::path &programFolder) {
    if (programFolder.empty()) {
        return std::nullopt;
    }
    if (auto beside = findHelpFile(programFolder)) {
        return beside;
    }
    // Shown to the user and handed to the desktop: no "bin/.." in it.
    return findHelpFile((programFolder / installedDataFolder()).lexically_normal());
}

std::optional<std::filesystem::path> helpFilePath() {
    return helpFileFor(programFolder());
}

} // namespace r57::platform
