#pragma once
// Where the program finds its own files, its data and the user's documents.
// Any thread; each call reads the environment afresh.
#include <filesystem>
#include <optional>
#include <string>

namespace r57::platform {

// The folder of the running executable (from /proc/self/exe); empty when it
// cannot be read.
std::filesystem::path programFolder();

// The user's data folder: $XDG_DATA_HOME when absolute, else
// $HOME/.local/share; nothing when neither is known.
std::optional<std::filesystem::path> commonDataFolder();

// The program's data folder: commonDataFolder()/"DARO Glyphboard"/"R57_Software",
// created when missing (failure ignored); programFolder() when there is no
// common data folder. It holds the ini file and the received board image.
std::filesystem::path dataFolder();
// The same from given folders (unlike the Windows common folder,
// ~/.local/share may be missing too, so the whole chain is created).
std::filesystem::path dataFolder(const std::optional<std::filesystem::path> &commonFolder,
                                 const std::filesystem::path &programFolder);

// The user's documents folder: $XDG_DOCUMENTS_DIR, else the XDG_DOCUMENTS_DIR
// line of user-dirs.dirs, else ~/Documents when it exists, else the home
// folder; empty when there is no home either.
std::filesystem::path documentsFolder();

// A new folder under the system's temporary folder that only this user may
// enter, named `prefix` and six random characters; empty on failure.
std::filesystem::path makePrivateTempFolder(const std::string &prefix);

} // namespace r57::platform
