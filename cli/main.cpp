#include "commands.h"
#include "platform/system/large_image_heap.h"
#ifdef R57_WITH_DISPLAY_GRAB
#include "display_grab.h"
#endif

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>

namespace {

int run(int argc, char **argv) {
    CLI::App app{"r57cli: drive a capture whiteboard and compose its images from a terminal"};
    app.require_subcommand(1);
    app.set_version_flag("--version", R57_VERSION_TEXT);

#ifdef R57_WITH_DISPLAY_GRAB
    r57::cli::registerDisplayGrab();
#endif
    r57::cli::CommandResult result;
    r57::cli::addBoardCommands(app, result);
    r57::cli::addImageCommands(app, result);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError &e) {
        const int status = app.exit(e);
        return status == 0 ? 0 : r57::cli::toInt(r57::cli::ExitCode::Usage);
    }
    return r57::cli::toInt(result.code);
}

} // namespace

int main(int argc, char **argv) {
    r57::platform::returnLargeImageBuffersAtOnce();
    // Nothing may end the process with an uncaught exception (an allocation
    // failure on a huge image, say): report it and fail.
    try {
        return run(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "r57cli: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "r57cli: unexpected failure\n");
    }
    return r57::cli::toInt(r57::cli::ExitCode::Failure);
}
