#pragma once
// r57cli album: the albums every capture joins as a page (list, show, export,
// add, new). Main thread.
#include "exit_codes.h"
#include "text_options.h"

#include <filesystem>
#include <functional>
#include <string>

namespace CLI {
class App;
}

namespace r57::config {
struct IniSettings;
}

namespace r57::cli {

enum class AlbumAction { List, Show, Export, Add, New };

struct AlbumOptions {
    AlbumAction action = AlbumAction::List;
    std::string name;   // album folder name or title
    std::string output; // export: FILE.pdf, or a folder with --type
    std::string type;   // export to images: jpg or png
    std::string scan;   // add
    std::string screenshot;
    std::string title; // new
    bool json = false;
    TextRecognitionOptions text; // export, add
};

void addAlbumCommands(CLI::App &app, AlbumOptions &options, const std::function<void()> &chosen);

// `albums` is the folder of albums (under the data folder); `program` the options file's
// text recognition, which the command's own options override.
ExitCode runAlbum(const AlbumOptions &options, const config::IniSettings &settings,
                  const std::filesystem::path &albums, const config::ProgramOptions &program);

} // namespace r57::cli
