#pragma once
// r57cli detect and compose: the image window's steps after a capture, from a
// terminal, on the same composition as the program. Run on the calling thread.
#include "config/ini_settings.h"
#include "exit_codes.h"
#include "image/composition/compose_scan.h"
#include "output/save_composed_scan.h"
#include "text_options.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace r57::cli {

// What the composition depends on beyond the files, as the command line
// gives it; the settings file fills what it leaves out.
struct CompositionOptions {
    std::optional<int> markColour; // default: the settings' SelectMark
    bool wide = false;
    std::string screen; // WIDTHxHEIGHT; default: the screenshot's size
};

void addCompositionOptions(CLI::App &command, CompositionOptions &options, bool withScreen);

// The settings for a composition: the options over the settings file's mark
// colour and kernels; without --screen the screenshot's size stands for it.
image::ComposeSettings composeSettings(const CompositionOptions &options,
                                       const config::IniSettings &settings);

struct DetectOptions {
    std::filesystem::path image;
    CompositionOptions composition;
};

struct ComposeOptions {
    std::filesystem::path board;
    std::filesystem::path screenshot;
    std::filesystem::path output;
    CompositionOptions composition;
    // Header and footer heights: the scan is split as for a board whose page
    // values ask for the strips. Empty: no strips.
    std::vector<int> strips;
    bool json = false;
    std::string type;  // with -o -: jpg, png or pdf
    bool copy = false; // also onto the desktop's clipboard
    TextRecognitionOptions text;
};

ExitCode runDetect(const DetectOptions &options, const config::IniSettings &settings,
                   std::ostream &out, std::ostream &err);
// A PDF gets the screenshot's words as its text layer unless recognition is off (`program`'s
// [TextRecognition] under the command's own options).
ExitCode runCompose(const ComposeOptions &options, const config::IniSettings &settings,
                    const config::ProgramOptions &program, std::ostream &out, std::ostream &err);

// The result line of a composition written to a file: the corners used,
// the ones detected and the size written.
std::string composedJson(const image::ComposedScan &scan, const output::SaveReport &saved);

} // namespace r57::cli
