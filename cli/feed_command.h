#pragma once
// r57cli feed: the feed workflow from a terminal: over the LAN it waits,
// with progress by the clock, until the board is idle again; over USB it
// writes the feed command. Main thread.
#include "workflow_session.h"

namespace r57::cli {

struct FeedOptions {
    ConnectionOptions connection;
};

ExitCode runFeed(const FeedOptions &options, const config::IniSettings &texts);

} // namespace r57::cli
