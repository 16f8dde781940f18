#include "platform/system/help_file.h"

#include "platform/system/folders.h"

#include <array>

namespace r57::platform {

std::optional<std::filesystem::path> findHelpFile(const std::filesystem::path &folder) {
    if (folder.empty()) {
        return std::nullopt;
    }
    static const std::array<std::filesystem::path, 3> kNames = {
        "R57Software.chm", "R57Software.html", std::filesystem::path("help") / "index.html"};
    for (const auto &name : kNames) {
        std::error_code ec;
        const std::filesystem::path candidate = folder / name;
        if (std::filesystem::is_regular_file(candidate, ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> helpFilePath() {
    return findHelpFile(programFolder());
}

} // namespace r57::platform
