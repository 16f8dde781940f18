#pragma once
// One capture or feed as a front end asks for it, built once: the program
// leaves the connection to the working values the settings dialog keeps,
// r57cli names it from its arguments and the settings file.
#include "capture/connection_rules.h"
#include "image/composition/compose_scan.h"
#include "output/file_type.h"
#include "ports/screen_source.h"
#include "text/text_recognition.h"

#include <filesystem>
#include <optional>
#include <string>

namespace r57::capture {

// Saved into a folder under the generated name, without a dialog.
struct AutoSaveTask {
    std::filesystem::path folder;
    output::FileTypeCode type = output::FileTypeCode::Jpeg;
};

// What happens to a capture's composition, in this order: the board's own
// scan is kept, the composition saved (to a name, then automatically) and
// copied to the clipboard, the capture added to an album as a page, then
// shown.
struct CaptureTasks {
    std::filesystem::path keepScan; // the board's file copied here
    std::filesystem::path saveTo;   // written in the type its name ends in
    bool saveToGoesAway = false;    // a staging file (r57cli's -o -): never offered
    std::optional<AutoSaveTask> autoSave{};
    bool copy = false;           // onto the clipboard, as PNG (and the saved file)
    std::filesystem::path album; // the album folder it joins; empty: none
    bool show = false;           // the image window shows it
    // Text recognition of the screenshot, on a thread of its own from the start: a PDF written
    // by the tasks waits for its words, the album page gets them in words.json, and the view
    // is handed the recognition. None: no text.
    std::optional<text::RecognitionSettings> recognition{};
};

struct BoardConnection {
    ConnectionMode ConnectMode = ConnectionMode::Automatic;
    std::string BoardAddress;
    int BoardPort = DefaultBoardPort;
    int BoardPassword = 0;
};

struct CaptureRequest {
    // Copied into the working values the workflow runs on; none: theirs.
    std::optional<BoardConnection> connection;
    // A board that reports the wide variant composes as a wide board
    // whatever `wideBoard` says.
    image::ComposeSettings compose;
    // The projector screenshot; a capture needs one, a feed none.
    ports::ScreenSource *screenshot = nullptr;
    CaptureTasks tasks;
};

} // namespace r57::capture
