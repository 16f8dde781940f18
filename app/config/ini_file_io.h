#pragma once
// Reading the settings file and writing the three connection values back.
// GUI thread only (no lock guards the file).
#include "config/ini_settings.h"

#include <filesystem>
#include <optional>
#include <string>

namespace r57::config {

inline constexpr const char *kIniFileName = "R57Software.ini";

// The settings file: R57Software.ini in `commonDataFolder`/"DARO Glyphboard"/
// "R57_Software"/ (both folders created when missing, failure ignored), or in
// `programFolder` when there is no common data folder (nothing created).
std::filesystem::path ResolveIniPath(const std::optional<std::filesystem::path> &commonDataFolder,
                                     const std::filesystem::path &programFolder);
// The same on this system's folders (see platform/system/folders.h).
std::filesystem::path ResolveIniPath();

// Fills `settings` from the file: every key of every section, defaults for
// what is missing or unreadable. Reports nothing.
void LoadIniSettings(IniSettings &settings, const std::filesystem::path &iniFile);
void LoadIniSettings(IniSettings &settings); // on ResolveIniPath()

struct IniWriteResult {
    bool ok = true;
    std::filesystem::path file;
    // When !ok: the error to show, naming the file.
    std::string message;
};

// Writes ConnectMethod, BoardIP and EditPortNum into [General]; every other
// byte of the file stays as it was. Creates the file and the section when
// missing. A link is written through only when it and the file it leads to
// are the user's own; a file whose mode bits deny the user writing is not
// rewritten, even by root. On failure the file is unchanged and the result
// says why.
IniWriteResult SaveConnectionSettings(const std::filesystem::path &iniFile, int connectMode,
                                      const std::string &boardAddress, int boardPort);
IniWriteResult SaveConnectionSettings(int connectMode, const std::string &boardAddress,
                                      int boardPort); // on ResolveIniPath()

} // namespace r57::config
