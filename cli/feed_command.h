#pragma once
// r57cli feed: scroll the board's sheet, waiting (with progress by the
// clock) until the board is idle again unless told not to. Main thread.
#include "board_session.h"

namespace r57::cli {

struct FeedOptions {
    BoardOptions board;
    bool noWait = false;
};

ExitCode runFeed(const FeedOptions &options, const config::IniSettings &texts);

} // namespace r57::cli
