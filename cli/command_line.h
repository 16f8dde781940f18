#pragma once
// What r57cli's command line asks for: one command and its options, parsed
// before anything runs, so that a bad line never reaches a board.
#include "album_command.h"
#include "board_queries.h"
#include "capture_command.h"
#include "exit_codes.h"
#include "feed_command.h"
#include "image_compose.h"
#include "print_command.h"

#include <optional>
#include <ostream>

namespace r57::cli {

enum class Command {
    Boards,
    Status,
    Info,
    Model,
    Cancel,
    ShowPassword,
    Feed,
    Capture,
    Detect,
    Compose,
    Ocr,
    Print,
    Album,
    HoldClipboard // started by --copy, not by people
};

struct CommandRequest {
    Command command = Command::Boards;
    // The program's settings file to read instead of its own (--settings).
    std::string settingsFile;
    ListOptions list;
    BoardOptions board; // status, info, model, cancel, show-password
    FeedOptions feed;
    CaptureOptions capture;
    DetectOptions detect;
    ComposeOptions compose;
    OcrOptions ocr;
    PrintCommandOptions print;
    AlbumOptions album;
    std::string clipboardFile; // hold-clipboard: the saved file offered too
};

struct ParsedCommandLine {
    std::optional<CommandRequest> request; // nothing: help, version or a bad line
    ExitCode exit = ExitCode::Ok;          // without a request: Ok after help or version
};

// Parses argv (argv[0] the program's name). Help and version go to `out`,
// the reason for a bad line to `err`. `withPrint` offers the print command.
ParsedCommandLine parseCommandLine(int argc, const char *const *argv, bool withPrint,
                                   std::ostream &out, std::ostream &err);

} // namespace r57::cli
