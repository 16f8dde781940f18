#pragma once
// `r57software --open BOARD.png [--screenshot SHOT.png]`, `--capture` and
// `--feed` read from the program's arguments. QtCore only; nothing here ends
// the process, so any line can be checked.
#include "shell/program_command.h"

#include <QStringList>

#include <filesystem>
#include <optional>
#include <string>

namespace r57::shell {

struct OpenScanRequest {
    std::filesystem::path board;
    std::filesystem::path screenshot; // empty: grab the projector screen
};

struct OpenScanArguments {
    std::optional<OpenScanRequest> request; // nothing when --open is absent
    // --capture or --feed: for the running program, or for this one once
    // it has started.
    std::optional<ProgramCommand> command{};
    std::optional<int> exitCode; // set: end the program with it (help, version, bad line)
    std::string message;         // to print before that: on stdout when exitCode is 0
};

OpenScanArguments parseOpenScan(const QStringList &arguments);

// Whether the program's raw line holds one of the help or version options
// that parseOpenScan reads: those are answered before a display is opened.
bool mayAskForHelpOrVersion(int argc, const char *const *argv);

} // namespace r57::shell
