/*
 * Runs the detect and compose commands and holds the composition options they share. Both turn
 * CompositionOptions and the settings file into image::ComposeSettings through composeSettings.
 * Detect then prints the detected corners and the missing marks as JSON. Compose reads the
 * screenshot, recognises its text only for a PDF, composes it under the board scan, saves the
 * result, and may pass it on to standard output or the clipboard. Each failure writes one
 * "r57cli:" line to err and maps to an ExitCode: Usage for bad names, FileError for files that
 * cannot be read or written, Failure for processing errors.
 */
#include "image_compose.h"

#include "clipboard_handoff.h"
#include "standard_output.h"

#include "capture/board_messages.h"
#include "capture/settings_rules.h"
#include "image/codecs/read_image_file.h"
#include "image/detection/found_marks.h"
#include "output/file_type.h"
#include "output/save_composed_scan.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace r57::cli {
namespace {

using image::ProjectionCorners;

// Each point becomes a two-element [x, y] array, in the order the points have in c.p, so four
// corners give [[x,y],[x,y],[x,y],[x,y]].
nlohmann::json cornersJson(const ProjectionCorners &c) {
    nlohmann::json a = nlohmann::json::array();
    for (const image::Point &p : c.p)
        a.push_back({p.x, p.y});
    return a;
}

// The error line of a scan that did not compose, with the image window's
// result code.
ExitCode reportScanFailure(const image::ComposedScan &scan, const std::filesystem::path &file,
                           std::ostream &err) {
    // kOpenDetectFailed means detection itself did not run and is reported as Failure. Every other
    // nonzero code carries its own message and counts as a file error.
    if (scan.code == image::kOpenDetectFailed) {
        err << "r57cli: the detection of the projected area could not run on " << file.string()
            << " (code " << scan.code << ")\n";
        return ExitCode::Failure;
    }
    err << "r57cli: " << scan.message << " (code " << scan.code << ")\n";
    return ExitCode::FileError;
}

// sscanf returns 3 only if width, separator and height were read and nothing follows them.
// "1920x1080" gives {1920, 1080}; "1920x1080p" also fills rest and returns 4, so it is rejected.
// "1920*1080" fails the separator test and "0x720" fails the lower bound.
std::optional<image::Size> parseSize(const std::string &text) {
    int width = 0;
    int height = 0;
    char x = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d%c%d%c", &width, &x, &height, &rest) != 3 ||
        (x != 'x' && x != 'X') || width < 1 || height < 1)
        return std::nullopt;
    return image::Size{width, height};
}

} // namespace

// With withScreen the --screen check returns an empty string for a valid size, which CLI11 takes
// as a pass, and the hint text otherwise.
void addCompositionOptions(CLI::App &command, CompositionOptions &options, bool withScreen) {
    command
        .add_option("--mark-colour", options.markColour,
                    "Mark colour class: 0 default (any dark pixel), 1 red, 2 green, 3 blue, "
                    "4 black (default: SelectMark of the settings file)")
        ->check(CLI::Range(0, 4));
    command.add_flag("--wide", options.wide,
                     "The board is a wide board (also taken from a board that reports variant W)");
    if (!withScreen)
        return;
    command
        .add_option("--screen", options.screen,
                    "WIDTHxHEIGHT of the screen the image window fits the board on: when no "
                    "marks are found the projection goes to a tenth of that display (default: "
                    "the screenshot's size)")
        ->check([](const std::string &text) {
            return parseSize(text) ? std::string() : std::string("WIDTHxHEIGHT, such as 1920x1080");
        });
}

image::ComposeSettings composeSettings(const CompositionOptions &options,
                                       const config::IniSettings &settings) {
    image::ComposeSettings s;
    // An explicit --mark-colour wins. Otherwise SelectMark is clamped into 0..4, so a settings
    // value of 9 becomes 4 and -1 becomes 0.
    s.markColour = options.markColour.value_or(std::clamp<int>(settings.SelectMark, 0, 4));
    s.wideBoard = options.wide;
    s.kernels = capture::settingsKernels(settings);
    // The parse-time check already rejects bad text, so only an empty string reaches here
    // unparsed, and it leaves s.screen at its ComposeSettings default.
    if (const auto screen = parseSize(options.screen))
        s.screen = *screen;
    return s;
}

// "corners" are the ones the composition used and "detected" the ones found in the scan; they can
// differ when the composition fell back because marks were missing or skewed.
std::string composedJson(const image::ComposedScan &scan, const output::SaveReport &saved) {
    return nlohmann::json{{"corners", cornersJson(scan.composition.corners)},
                          {"detected", cornersJson(scan.detected)},
                          {"width", saved.width},
                          {"height", saved.height}}
        .dump();
}

ExitCode runDetect(const DetectOptions &options, const config::IniSettings &settings,
                   std::ostream &out, std::ostream &err) {
    // The empty BoardLoadOptions means no header or footer strips. Detect composes nothing and
    // writes no file.
    const image::ComposedScan scan =
        image::DetectScan(options.image, {}, composeSettings(options.composition, settings));
    if (scan.code != 0)
        return reportScanFailure(scan, options.image, err);
    nlohmann::json missing = nlohmann::json::array();
    for (std::string_view name : image::missingMarkNames(scan.foundMarks))
        missing.push_back(name);
    out << nlohmann::json{{"corners", cornersJson(scan.detected)}, {"missing", missing}}.dump()
        << "\n";
    return ExitCode::Ok;
}

ExitCode runCompose(const ComposeOptions &options, const config::IniSettings &settings,
                    const config::ProgramOptions &program, std::ostream &out, std::ostream &err) {
    std::filesystem::path target = options.output;
    // With "-" the target becomes a staged file from stageStandardOutput; its format is then
    // decided from that file's name, as for any other target.
    const bool toStandardOutput = options.output == kStandardOutputName;
    if (toStandardOutput) {
        std::string error;
        target = stageStandardOutput(options.type, options.json, error);
        if (!error.empty()) {
            err << error << "\n";
            return ExitCode::Usage;
        }
    }
    // The staged file goes whatever happens below.
    StagedOutput staged(toStandardOutput ? target : std::filesystem::path());
    // The format is known from the name before any image is read, so a wrong extension costs no
    // decoding.
    const std::optional<output::FileTypeCode> kind = output::fileTypeForName(target.string());
    if (!kind) {
        err << "r57cli: the output name must end in .jpg, .jpeg, .png or .pdf: "
            << options.output.string() << "\n";
        return ExitCode::Usage;
    }
    image::Raster screenshot;
    // The screenshot is read first, so an unreadable screenshot fails before the board scan is
    // opened.
    if (const image::ReadResult shot = image::readImageFile(options.screenshot, screenshot);
        shot.status != image::ReadStatus::Ok) {
        err << "r57cli: " << shot.message << "\n";
        return ExitCode::FileError;
    }
    // Read before the composition lets go of the screenshot; only a PDF has text.
    std::optional<text::ScreenshotText> words;
    // Recognition runs only when recognitionSettings yields settings and the output is a PDF; JPEG
    // and PNG outputs skip it entirely.
    if (const auto recognition = recognitionSettings(options.text, program);
        recognition && *kind == output::FileTypeCode::Pdf)
        words = recogniseForPdf(screenshot, *recognition, err);
    image::BoardLoadOptions strips;
    // Exactly two values turn the strips on, e.g. --strips 40,30 gives a 40-pixel header and a
    // 30-pixel footer.
    if (options.strips.size() == 2) {
        strips = {true, options.strips[0], options.strips[1]};
    }
    const image::ComposeSettings compose = composeSettings(options.composition, settings);
    // The raster is moved into the shared pointer, so the local screenshot is empty from here on
    // and must not be used again.
    image::ComposedScan scan = image::ComposeScan(
        options.board, strips, std::make_shared<const image::Raster>(std::move(screenshot)),
        compose, image::Screenshot::Release);
    if (!scan.composed())
        return reportScanFailure(scan, options.board, err);

    // Layers are freed after saving unless --copy is given, because the clipboard step below
    // builds a PNG from the same scan.
    const output::SaveReport saved = output::SaveComposedScan(
        scan, target, *kind, /*freeLayers=*/!options.copy, words ? &*words : nullptr);
    switch (saved.outcome) {
    case output::SaveOutcome::Saved:
    // Saved and Cancelled both go on to the steps that follow.
    case output::SaveOutcome::Cancelled:
        break;
    case output::SaveOutcome::MergeFailed:
        err << "r57cli: the layers could not be merged\n";
        return ExitCode::Failure;
    case output::SaveOutcome::SizeFailed:
        err << "r57cli: the output image could not be made\n";
        return ExitCode::Failure;
    case output::SaveOutcome::WriteFailed: {
        // The message names the output as given, so standard output shows as "-" rather than the
        // staged file.
        err << "r57cli: could not write " << options.output.string();
        const std::string why = output::saveFailureReason(saved);
        if (!why.empty())
            err << ": " << why;
        err << "\n";
        return ExitCode::FileError;
    }
    }
    if (toStandardOutput) {
        // Staged bytes go to standard output only after a successful save; a failed send is a
        // FileError.
        if (!staged.send()) {
            err << "r57cli: the image could not be written to standard output\n";
            return ExitCode::FileError;
        }
    }
    if (options.copy) {
        // The clipboard always gets a PNG, whatever format was written, together with the written
        // file's absolute path. Standard output passes an empty path because its staged file does
        // not last. An error from absolute() is not checked.
        const std::optional<std::string> png = output::composedPng(scan, true);
        std::error_code error;
        const std::string why =
            png ? DesktopClipboard().offerImage(
                      *png, toStandardOutput ? std::filesystem::path()
                                             : std::filesystem::absolute(target, error))
                : "the image could not be made";
        // An empty reason means the clipboard took the image.
        if (!why.empty()) {
            err << "r57cli: "
                << capture::withReason("The image could not be copied to the clipboard.", why)
                << "\n";
            return ExitCode::Failure;
        }
    }
    if (options.json)
        out << composedJson(scan, saved) << "\n";
    return ExitCode::Ok;
}

} // namespace r57::cli
