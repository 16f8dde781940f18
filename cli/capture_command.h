#pragma once
// r57cli capture: the capture workflow from a terminal. The board's image is
// composed with the projector screenshot and written to -o (type by
// extension); --raw also keeps the board's own scan. Main thread.
#include "capture/capture_workflow.h"
#include "image_compose.h"
#include "workflow_session.h"

#include <filesystem>
#include <optional>
#include <string>

namespace r57::cli {

struct CaptureOptions {
    ConnectionOptions connection;
    std::string screenshot;
    int monitor = 0; // grabbed without a screenshot file
    CompositionOptions composition;
    std::string output;
    std::string raw;
    std::string type;  // with -o -: jpg, png or pdf
    std::string album; // the album it joins (folder name or title); default: the current one
    bool noAlbum = false;
    bool noAutoSave = false; // the options file's automatic save left out
    bool copy = false;       // onto the desktop's clipboard
    TextRecognitionOptions text;
};

// Where captures go besides -o, as the options file says: the folder of
// albums and whether every capture joins the album, and the automatic save.
struct CaptureDestinations {
    std::filesystem::path albums;
    bool keepEveryCapture = true;
    std::optional<capture::AutoSaveTask> autoSave{};
    config::ProgramOptions program{}; // its text recognition
};

void addCaptureOptions(CLI::App &command, CaptureOptions &options);
// `settings` gives the texts, the kernels and what the options leave out
// of the connection and the mark colour.
ExitCode runCapture(const CaptureOptions &options, const config::IniSettings &settings,
                    const CaptureDestinations &destinations);

// The exit status of a capture that ended without an image.
ExitCode captureExitCode(capture::CaptureEnd end);

} // namespace r57::cli
