#pragma once
// The save dialog's last folder, kept across runs in a small state file
// beside the settings file (the settings file itself is only ever rewritten
// for its three connection values). One line: "SaveFolder=<path>".
// GUI thread only (no lock guards the file).
#include <filesystem>
#include <optional>

namespace r57::output {

inline constexpr const char *kStateFileName = "R57Software.state";

// The stored folder when the file names one that exists now.
std::optional<std::filesystem::path> LoadSaveFolder(const std::filesystem::path &stateFile);

// Replaces the file's contents; false when it could not be written (the old
// file then stays) or the folder cannot be stored on one line.
bool StoreSaveFolder(const std::filesystem::path &stateFile, const std::filesystem::path &folder);

} // namespace r57::output
