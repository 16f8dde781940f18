#pragma once
// The short board commands of r57cli: boards, status, info, model, cancel
// and show-password. Each runs on the main thread and returns its exit status.
#include "board_session.h"

namespace r57::cli {

struct ListOptions {
    bool json = false;
    bool trace = false;
};

ExitCode runBoards(const ListOptions &options, const config::IniSettings &texts);
ExitCode runStatus(const BoardOptions &options, const config::IniSettings &texts);
ExitCode runInfo(const BoardOptions &options, const config::IniSettings &texts);
ExitCode runModel(const BoardOptions &options, const config::IniSettings &texts);
ExitCode runCancel(const BoardOptions &options, const config::IniSettings &texts);
ExitCode runShowPassword(const BoardOptions &options, const config::IniSettings &texts);

// Words for a status: "idle", "working", "password wanted", "failed", ...
const char *describeState(const BoardStatusValues &status);

} // namespace r57::cli
