/*
 * Entry point of r57cli: main sets the large-image buffer policy and guards the run, and run()
 * parses the command line and dispatches the chosen command. When parsing produces no request, the
 * parser's exit code ends the process. HoldClipboard runs before any settings are read, in builds
 * with the display grab only. Every other command goes through runRequest, which loads the
 * settings once. Commands that need albums or program options also resolve them through
 * captureDestinations. Any exception escaping a command is printed and turned into Failure.
 */
#include "album/album_library.h"
#include "capture/option_tasks.h"
#include "command_line.h"
#include "config/ini_file_io.h"
#include "config/program_options.h"
#include "platform/system/folders.h"
#include "platform/system/large_image_heap.h"
#ifdef R57_WITH_DISPLAY_GRAB
#include "qt_services.h"
#endif

#include <cstdio>
#include <exception>
#include <iostream>

namespace {

using namespace r57::cli;

#ifdef R57_WITH_PRINT
// Tells the parser whether to offer the print subcommand at all.
constexpr bool kWithPrint = true;
#else
constexpr bool kWithPrint = false;
#endif

// The program's settings file, or the one --settings names: its texts,
// kernels, mark colour and connection; the defaults where it has none.
r57::config::IniSettings loadSettings(const CommandRequest &r) {
    r57::config::IniSettings settings;
    // An empty settingsFile means --settings was not given, so the program's default settings file
    // is loaded.
    if (r.settingsFile.empty()) {
        r57::config::LoadIniSettings(settings);
    } else {
        r57::config::LoadIniSettings(settings, r.settingsFile);
    }
    return settings;
}

// The albums under the program's data folder; the options file beside the
// settings file read.
CaptureDestinations captureDestinations(const CommandRequest &r) {
    // The options file is looked up beside whichever settings file applies, so --settings moves
    // the options file too.
    const std::filesystem::path settingsFile = r.settingsFile.empty()
                                                   ? r57::config::ResolveIniPath()
                                                   : std::filesystem::path(r.settingsFile);
    const r57::config::ProgramOptions options =
        r57::config::loadProgramOptions(r57::config::optionsFileFor(settingsFile));
    return {r57::album::albumsFolder(r57::platform::dataFolder()), options.keepCapturesInAlbum,
            r57::capture::autoSaveTask(options), options};
}

ExitCode runRequest(const CommandRequest &r) {
    const r57::config::IniSettings settings = loadSettings(r);
    switch (r.command) {
    case Command::Boards:
        return runBoards(r.list, settings);
    case Command::Status:
        return runStatus(r.board, settings);
    case Command::Info:
        return runInfo(r.board, settings);
    case Command::Model:
        return runModel(r.board, settings);
    case Command::Cancel:
        return runCancel(r.board, settings);
    case Command::ShowPassword:
        return runShowPassword(r.board, settings);
    case Command::Feed:
        return runFeed(r.feed, settings);
    case Command::Capture:
        // Only Capture, Album, Compose and Ocr call captureDestinations; every other command never
        // reads the options file.
        return runCapture(r.capture, settings, captureDestinations(r));
    case Command::Album: {
        const CaptureDestinations destinations = captureDestinations(r);
        return runAlbum(r.album, settings, destinations.albums, destinations.program);
    }
    case Command::Detect:
        return runDetect(r.detect, settings, std::cout, std::cerr);
    case Command::Compose:
        return runCompose(r.compose, settings, captureDestinations(r).program, std::cout,
                          std::cerr);
    case Command::Ocr:
        return runOcr(r.ocr, captureDestinations(r).program);
    case Command::Print:
#ifdef R57_WITH_PRINT
        return runPrint(r.print, std::cerr);
#else
        // A Print request in a build without printing falls through to Usage.
        break;
#endif
    case Command::HoldClipboard:
        break; // run before the settings are read
    }
    // Reached for Print without printing support, and for HoldClipboard in builds without the
    // display grab, where run() does not intercept it.
    return ExitCode::Usage;
}

int run(int argc, char **argv) {
#ifdef R57_WITH_DISPLAY_GRAB
    registerQtModuleServices();
#endif
    const ParsedCommandLine parsed = parseCommandLine(argc, argv, kWithPrint, std::cout, std::cerr);
    // No request means parsing itself ended the run, and parsed.exit holds its status.
    if (!parsed.request) {
        return toInt(parsed.exit);
    }
#ifdef R57_WITH_DISPLAY_GRAB
    if (parsed.request->command == Command::HoldClipboard) {
        return runHoldClipboard(parsed.request->clipboardFile);
    }
#endif
    return toInt(runRequest(*parsed.request));
}

} // namespace

int main(int argc, char **argv) {
    // Runs before any command, so the buffer policy covers every image the run allocates.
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
    return toInt(ExitCode::Failure);
}
