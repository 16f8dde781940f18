/*
 * Turns --ocr and --no-ocr into recognition settings. --no-ocr gives none, no languages leaves the
 * choice to the program options, and given languages are parsed into fresh settings.
 * recogniseForPdf runs recognition and, on failure, writes a line and gives none, so the PDF goes
 * without text. runOcr reads a screenshot file, recognises its words with recognition switched on,
 * and prints them as JSON.
 */
#include "text_options.h"

#include "command_output.h"

#include "capture/option_tasks.h"

#include "image/codecs/read_image_file.h"
#include "text/recognition_languages.h"
#include "text/words_json.h"

#include <CLI/CLI.hpp>

namespace r57::cli {

void addTextRecognitionOptions(CLI::App &command, TextRecognitionOptions &options) {
    CLI::Option *on = command.add_option(
        "--ocr", options.languages,
        "Recognise the projector screenshot's printed text in these languages (e.g. eng, or "
        "eng+deu) and give a PDF an invisible text layer, so that it can be searched and its "
        "words selected (default: as the options file's [TextRecognition] says; handwriting "
        "is not read)");
    CLI::Option *off =
        command.add_flag("--no-ocr", options.off, "No text recognition: a PDF without text");
    // With excludes, giving both options on one command line is a usage error.
    on->excludes(off);
}

std::optional<text::RecognitionSettings>
recognitionSettings(const TextRecognitionOptions &options, const config::ProgramOptions &program) {
    if (options.off) {
        return std::nullopt;
    }
    if (options.languages.empty()) {
        // No languages named: the program options decide through recognitionTask.
        return capture::recognitionTask(program);
    }
    text::RecognitionSettings settings;
    // The '+'-joined names, as parseLanguages reads them, replace any languages from the options
    // file.
    settings.languages = text::parseLanguages(options.languages);
    return settings;
}

std::optional<text::ScreenshotText> recogniseForPdf(const image::Raster &screenshot,
                                                    const text::RecognitionSettings &settings,
                                                    std::ostream &err) {
    const text::RecognitionResult result = text::recogniseWords(screenshot, settings);
    if (result.status != text::RecognitionStatus::Ok) {
        err << "r57cli: " << result.message << " The PDF is written without text.\n";
        return std::nullopt;
    }
    // The words go with the screenshot's own width and height.
    return text::ScreenshotText{screenshot.width(), screenshot.height(), result.words};
}

ExitCode runOcr(const OcrOptions &options, const config::ProgramOptions &program) {
    // Always JSON: the words are data.
    const CommandOutput out(true);
    image::Raster screenshot;
    if (const image::ReadResult read = image::readImageFile(options.screenshot, screenshot);
        read.status != image::ReadStatus::Ok) {
        return out.fail(ExitCode::FileError, "r57cli: " + read.message);
    }
    // A copy with recognition switched on, so that recognitionTask sees it asked for while the
    // caller's options stay as they were.
    config::ProgramOptions on = program;
    on.recogniseText = true; // asked for by name
    const std::optional<text::RecognitionSettings> settings = recognitionSettings(options.text, on);
    // --no-ocr, or settings that name no language, leaves nothing to recognise and is a usage
    // error here.
    if (!settings || settings->languages.empty()) {
        return out.fail(ExitCode::Usage, "r57cli: no text recognition language given");
    }
    const text::RecognitionResult result = text::recogniseWords(screenshot, *settings);
    if (result.status != text::RecognitionStatus::Ok) {
        return out.fail(ExitCode::Failure, "r57cli: " + result.message);
    }
    nlohmann::json document =
        text::screenshotTextJson({screenshot.width(), screenshot.height(), result.words});
    // The languages actually used are joined back into one text and added to the JSON object.
    document["languages"] = text::joinLanguages(settings->languages);
    out.result(document, "");
    return ExitCode::Ok;
}

} // namespace r57::cli
