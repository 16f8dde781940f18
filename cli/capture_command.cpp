/*
 * Registers and runs the capture command. runCapture first settles what it can before the board is
 * asked: the album to join, whether the image has somewhere to go, the output name and folder, and
 * the projector screenshot source. It then prepares a WorkflowSession, fills a CaptureRequest and
 * runs CaptureWorkflow on it. The outcome's end is mapped to an exit code, which an interrupt, a
 * missing auto-save or a failed copy can override, and on an interrupt the files and album page
 * this run wrote are removed. Results go out as text or JSON, or, with -o -, as the image alone on
 * standard output.
 */
#include "capture_command.h"

#include "album/album_library.h"
#include "album/page_composition.h"
#include "capture/capture_workflow.h"
#include "command_output.h"
#include "display_screen.h"
#include "image/codecs/read_image_file.h"
#include "output/file_type.h"
#include "standard_output.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <system_error>

namespace r57::cli {

namespace {

namespace fs = std::filesystem;

// A screenshot read from a file before the board is asked for anything.
class FileScreenSource final : public ports::ScreenSource {
public:
    // Holds the screenshot decoded from the file. Each request assigns the stored image and
    // reports success, so it can be asked more than once.
    explicit FileScreenSource(image::Raster screenshot) : m_screenshot(std::move(screenshot)) {}
    bool CaptureProjectorDisplay(image::Raster &screenshot) override {
        screenshot = m_screenshot;
        return true;
    }

private:
    image::Raster m_screenshot;
};

// The projector screenshot: the file, or a grab of the display.
std::unique_ptr<ports::ScreenSource> screenSource(const CaptureOptions &options,
                                                  const CommandOutput &out, ExitCode &failure) {
    // failure is set only when nullptr is returned. A file given with --screenshot takes
    // precedence over any display grab, and a read error there is reported as a file error.
    if (!options.screenshot.empty()) {
        image::Raster screenshot;
        const image::ReadResult read = image::readImageFile(options.screenshot, screenshot);
        if (read.status != image::ReadStatus::Ok) {
            failure = out.fail(ExitCode::FileError, "r57cli: " + read.message);
            return nullptr;
        }
        return std::make_unique<FileScreenSource>(std::move(screenshot));
    }
    // Without a display the user is pointed to --screenshot, and this counts as a usage error, not
    // a file error.
    if (!displayAvailable()) {
        failure = out.fail(ExitCode::Usage,
                           "r57cli: no display to take the projector screenshot from; give it "
                           "with --screenshot FILE");
        return nullptr;
    }
    std::string unavailable;
    auto grab = makeDisplayScreenSource(options.monitor, unavailable);
    // A null source with a message is a grab that failed, reported as a file error. A null source
    // with no message means this build cannot grab the screen, which is a usage error.
    if (!grab && !unavailable.empty()) {
        // Before the board is asked for anything, with the status of a
        // grab that fails.
        failure = out.fail(ExitCode::FileError, unavailable);
    } else if (!grab) {
        failure = out.fail(ExitCode::Usage,
                           "r57cli: this build cannot grab the projector screen; give the "
                           "screenshot with --screenshot FILE");
    }
    return grab;
}

// Every end not listed here, Composed included, falls through to the generic no-image text.
const char *describeEnd(capture::CaptureEnd end) {
    using capture::CaptureEnd;
    switch (end) {
    case CaptureEnd::Declined:
        return "no projector screenshot";
    case CaptureEnd::PasswordCancelled:
        return "the password entry was cancelled";
    case CaptureEnd::Cancelled:
        return "cancelled; the board was told to stop";
    case CaptureEnd::Refused:
        return "the board reported a failure";
    default:
        return "the capture produced no image";
    }
}

} // namespace

// --no-album excludes --album, so the parser refuses both together. --type is only checked to be
// jpg, png or pdf here; runCapture decides how it is used with -o -.
void addCaptureOptions(CLI::App &command, CaptureOptions &o) {
    addConnectionOptions(command, o.connection);
    command.add_option("--screenshot", o.screenshot,
                       "Projector screenshot to lay under the handwriting (PNG or JPEG)");
    command
        .add_option("--monitor", o.monitor,
                    "Without --screenshot: the monitor whose screen is grabbed (0 the first)")
        ->check(CLI::NonNegativeNumber)
        ->capture_default_str();
    addCompositionOptions(command, o.composition, true);
    command.add_option("-o,--output", o.output,
                       "The composed image; .jpg/.jpeg, .png or .pdf (any case) chooses the "
                       "format; - writes it to standard output (not a terminal) in the type "
                       "--type names. May be left out when the capture goes to an album");
    command.add_option("--type", o.type, "With -o -: jpg, png or pdf")
        ->check(CLI::IsMember({"jpg", "png", "pdf"}));
    command.add_option("--raw", o.raw, "Also keep the board's own scan in this file");
    CLI::Option *album =
        command.add_option("--album", o.album,
                           "The album the capture joins as a page (folder name or title); "
                           "default: the current album, unless the settings keep no album");
    command.add_flag("--no-album", o.noAlbum, "Do not add the capture to an album")
        ->excludes(album);
    command.add_flag("--no-auto-save", o.noAutoSave,
                     "Do not save the capture automatically, whatever the settings say");
    command.add_flag("--copy", o.copy,
                     "Also put the composed image on the desktop's clipboard (PNG, and the "
                     "saved file); it stays there after r57cli ends, until something else is "
                     "copied");
    addTextRecognitionOptions(command, o.text);
}

// Any end not listed here, such as Refused, PasswordCancelled or OpenFailed, maps to Failure;
// runCapture may still turn OpenFailed into FileError.
ExitCode captureExitCode(capture::CaptureEnd end) {
    using capture::CaptureEnd;
    switch (end) {
    case CaptureEnd::Composed:
        return ExitCode::Ok;
    case CaptureEnd::BadAddress:
    case CaptureEnd::BadPort:
        return ExitCode::Usage;
    case CaptureEnd::NoBoard:
    case CaptureEnd::BoardLost:
        return ExitCode::NoBoard;
    case CaptureEnd::Cancelled:
        return ExitCode::Cancelled;
    case CaptureEnd::Declined:
    case CaptureEnd::SaveFailed:
        return ExitCode::FileError;
    default:
        return ExitCode::Failure;
    }
}

ExitCode runCapture(const CaptureOptions &options, const config::IniSettings &settings,
                    const CaptureDestinations &destinations) {
    const CommandOutput out(options.connection.json);
    // The album is found (or today's started) before the board is asked.
    fs::path albumFolder;
    // An explicit --album must already exist, and a miss is a usage error. Without one, the
    // current album is taken only when the settings keep every capture and --no-album is absent.
    if (!options.album.empty()) {
        std::string error;
        const auto found = album::findAlbum(destinations.albums, options.album, error);
        if (!found) {
            return out.fail(ExitCode::Usage,
                            "r57cli: " + error + " (r57cli album new TITLE starts one)");
        }
        albumFolder = *found;
    } else if (!options.noAlbum && destinations.keepEveryCapture) {
        std::string error;
        const auto current =
            album::currentAlbum(destinations.albums, std::chrono::system_clock::now(), error);
        if (!current) {
            return out.fail(ExitCode::FileError, "r57cli: no album to add the capture to", error);
        }
        albumFolder = *current;
    }
    // --no-auto-save drops the settings' auto-save target. At least one destination must remain
    // (-o, an album, auto-save or --copy); for example, --no-album --no-auto-save with neither -o
    // nor --copy fails here.
    const auto autoSave = options.noAutoSave ? std::nullopt : destinations.autoSave;
    if (options.output.empty() && albumFolder.empty() && !autoSave && !options.copy) {
        return out.fail(ExitCode::Usage,
                        "r57cli: give the composed image's file with -o, or let the capture "
                        "join an album, be saved automatically or be copied (--copy)");
    }
    const bool toStandardOutput = options.output == kStandardOutputName;
    fs::path target(options.output);
    // With -o -, target becomes a staged file that stageStandardOutput chooses from --type, and a
    // nonempty error ends the run as a usage error.
    if (toStandardOutput) {
        std::string error;
        target = stageStandardOutput(options.type, options.connection.json, error);
        if (!error.empty())
            return out.fail(ExitCode::Usage, error);
    }
    // The staged file goes whatever happens below.
    StagedOutput staged(toStandardOutput ? target : fs::path());
    // The format is taken from the name, so a name whose ending fileTypeForName does not recognise
    // is refused before the board is asked.
    if (!target.empty() && !output::fileTypeForName(target.string())) {
        return out.fail(ExitCode::Usage, "r57cli: the output name must end in .jpg, .jpeg, .png "
                                         "or .pdf: " +
                                             options.output);
    }
    std::error_code error;
    // A bare file name is checked against the current folder: -o out.png checks ., while -o
    // scans/out.png checks scans.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (!target.empty() && !fs::is_directory(folder, error)) {
        return out.fail(ExitCode::FileError, settings.MsgFileSaveErr,
                        "no folder " + folder.string());
    }
    ExitCode failure = ExitCode::Ok;
    // The screenshot source is settled before the session is prepared, so a missing display or an
    // unreadable file fails without any board exchange.
    const auto screen = screenSource(options, out, failure);
    if (!screen) {
        return failure;
    }

    WorkflowSession session(settings);
    capture::CaptureRequest request;
    // prepare gets the request before its other fields are set; an exit code coming back means it
    // failed and has already reported why.
    if (const auto failed = session.prepare(options.connection, request)) {
        return *failed;
    }
    request.compose = composeSettings(options.composition, settings);
    request.screenshot = screen.get();
    request.tasks.keepScan = options.raw;
    request.tasks.saveTo = target;
    request.tasks.album = albumFolder;
    request.tasks.autoSave = autoSave;
    request.tasks.copy = options.copy;
    request.tasks.saveToGoesAway = toStandardOutput;
    // Only a PDF and an album page keep words.
    const bool wantsWords = output::fileTypeForName(target.string()) == output::FileTypeCode::Pdf ||
                            !albumFolder.empty() ||
                            (autoSave && autoSave->type == output::FileTypeCode::Pdf);
    // Recognition settings are set only when a destination keeps words. For example, a plain -o
    // out.png with --no-album and no PDF auto-save leaves them unset.
    if (wantsWords)
        request.tasks.recognition = recognitionSettings(options.text, destinations.program);

    const capture::CaptureOutcome outcome = capture::CaptureWorkflow(session.ports()).run(request);
    ExitCode code = captureExitCode(outcome.end);
    // OpenFailed with a negative code other than the detect failure becomes a file error; a
    // nonnegative code or the detect failure stays Failure.
    if (outcome.end == capture::CaptureEnd::OpenFailed && outcome.code < 0 &&
        outcome.code != image::kOpenDetectFailed) {
        code = ExitCode::FileError; // the board's file did not load
    }
    // An interrupt overrides every other end. Only what this run produced is removed: the target
    // only if it was composed, the raw scan only if it was kept, the album page only if one was
    // added, and the auto-saved file only if one was written.
    if (session.ui.interrupted()) {
        // Stopped while the image was composed and written: what this
        // command wrote goes again, as after a stop at any earlier wait.
        if (outcome.end == capture::CaptureEnd::Composed) {
            fs::remove(target, error);
        }
        if (outcome.keptScan) {
            fs::remove(options.raw, error);
        }
        if (outcome.albumPage != 0) {
            std::string ignored;
            album::deletePage(albumFolder, outcome.albumPage, ignored);
        }
        if (!outcome.autoSaved.empty()) {
            fs::remove(outcome.autoSaved, error);
        }
        // The stop message is shown only when the end was not already Cancelled; either way the
        // run exits as cancelled.
        if (code != ExitCode::Cancelled) {
            session.ui.showMessage(std::string("r57cli: ") +
                                   describeEnd(capture::CaptureEnd::Cancelled));
        }
        code = ExitCode::Cancelled;
    }
    // The capture is whole, but a save or copy it was asked for is missing.
    if (code == ExitCode::Ok && !outcome.autoSaveError.empty()) {
        code = ExitCode::FileError;
    }
    if (code == ExitCode::Ok && !outcome.copyError.empty()) {
        code = ExitCode::Failure;
    }
    // The page's composition kept now, while nothing waits for it, so that
    // an export need not compose it again.
    if (code == ExitCode::Ok && outcome.albumPage != 0) {
        album::keepPageComposition(albumFolder, outcome.albumPage);
    }
    // The program says nothing on some ends (the board reported a failure,
    // a result status without a message); a terminal user still learns why.
    if (code != ExitCode::Ok && session.ui.messagesShown() == 0) {
        session.ui.showMessage(std::string("r57cli: ") + describeEnd(outcome.end));
    }
    // The model text is stripped of trailing spaces before it goes into the JSON.
    std::string model = session.values.ModelText;
    while (!model.empty() && model.back() == ' ') {
        model.pop_back();
    }
    // ok, connection and exit are in every result. Success details are added only on success, and
    // a wanted album that got no page shows up as albumError. Auto-save and copy errors are
    // reported whether or not the run succeeded.
    nlohmann::json result{{"ok", code == ExitCode::Ok},
                          {"connection", outcome.usb ? "usb" : "network"},
                          {"exit", toInt(code)}};
    if (code == ExitCode::Ok) {
        if (!target.empty()) {
            result["file"] = target.string();
        }
        if (outcome.albumPage != 0) {
            result["album"] = albumFolder.filename().string();
            result["albumPage"] = album::pageFolder(albumFolder, outcome.albumPage).string();
        } else if (!albumFolder.empty()) {
            result["albumError"] = outcome.albumError;
        }
        if (!outcome.autoSaved.empty()) {
            result["autoSaved"] = outcome.autoSaved.string();
        }
        result["model"] = model;
        if (!target.empty()) {
            result["width"] = outcome.saved.width;
            result["height"] = outcome.saved.height;
        }
        if (!options.raw.empty()) {
            result["raw"] = options.raw;
        }
    }
    if (!outcome.autoSaveError.empty()) {
        result["autoSaveError"] = outcome.autoSaveError;
    }
    if (options.copy) {
        result["copied"] = outcome.copied;
        if (!outcome.copyError.empty())
            result["copyError"] = outcome.copyError;
    }
    // On a successful -o - run, only the staged image is sent and nothing else is printed. A
    // failed run on that path falls through to the normal report.
    if (toStandardOutput && code == ExitCode::Ok) {
        if (!staged.send()) {
            return out.fail(ExitCode::FileError,
                            "r57cli: the image could not be written to standard output");
        }
        return code; // standard output holds the image alone
    }
    // The text form has one line for each destination that succeeded, for example out.png, then
    // album NAME: PAGE, saved PATH and copied to the clipboard. It is empty when the run failed.
    std::string text = code == ExitCode::Ok ? target.string() : std::string();
    if (code == ExitCode::Ok && outcome.albumPage != 0) {
        text += std::string(text.empty() ? "" : "\n") + "album " + albumFolder.filename().string() +
                ": " + album::pageFolder(albumFolder, outcome.albumPage).string();
    }
    if (code == ExitCode::Ok && !outcome.autoSaved.empty()) {
        text += std::string(text.empty() ? "" : "\n") + "saved " + outcome.autoSaved.string();
    }
    if (code == ExitCode::Ok && outcome.copied) {
        text += std::string(text.empty() ? "" : "\n") + "copied to the clipboard";
    }
    out.result(result, text);
    return code;
}

} // namespace r57::cli
