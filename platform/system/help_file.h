#pragma once
// The help file beside the program. Opening it is the UI's business (the
// desktop's handler for the file type). Any thread.
#include <filesystem>
#include <optional>

namespace r57::platform {

// The first of R57Software.chm, R57Software.html, help/index.html that
// exists as a regular file in `folder`.
std::optional<std::filesystem::path> findHelpFile(const std::filesystem::path &folder);

// findHelpFile(programFolder()).
std::optional<std::filesystem::path> helpFilePath();

} // namespace r57::platform
