#pragma once
// The program's help file: beside the program (the build tree, a copied
// folder) or where an installation puts it, relative to the program's own
// folder. Opening it is the UI's business (the desktop's handler for the
// file type). Any thread.
#include <filesystem>
#include <optional>

namespace r57::platform {

// The first of R57Software.chm, R57Software.html, help/index.html that
// exists as a regular file in `folder`.
std::optional<std::filesystem::path> findHelpFile(const std::filesystem::path &folder);

// findHelpFile(programFolder), else findHelpFile of the installed data
// folder: programFolder / installedDataFolder() (<prefix>/share/r57software
// for a program in <prefix>/bin).
std::optional<std::filesystem::path> helpFileFor(const std::filesystem::path &programFolder);

// The installed data folder relative to the installed program's folder, as
// the build configured it (normally ../share/r57software).
std::filesystem::path installedDataFolder();

// helpFileFor(programFolder()).
std::optional<std::filesystem::path> helpFilePath();

} // namespace r57::platform
