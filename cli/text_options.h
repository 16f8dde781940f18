#pragma once
// --ocr LANG and --no-ocr: whether the words of the projector screenshot become the PDF's
// invisible text layer, in which languages. Without either, the options file's
// [TextRecognition] decides. r57cli ocr prints what the recogniser finds. Main thread.
#include "config/program_options.h"
#include "exit_codes.h"
#include "text/text_recognition.h"

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace r57::cli {

struct TextRecognitionOptions {
    std::string languages; // --ocr: names joined by '+'
    bool off = false;      // --no-ocr
};

void addTextRecognitionOptions(CLI::App &command, TextRecognitionOptions &options);

// The recognition the command runs; none when it is switched off.
std::optional<text::RecognitionSettings> recognitionSettings(const TextRecognitionOptions &options,
                                                             const config::ProgramOptions &program);

// The words of `screenshot` for a PDF; none, after a line on `err` naming the package to install
// or what failed, when there are none to give.
std::optional<text::ScreenshotText> recogniseForPdf(const image::Raster &screenshot,
                                                    const text::RecognitionSettings &settings,
                                                    std::ostream &err);

struct OcrOptions {
    std::filesystem::path screenshot;
    TextRecognitionOptions text;
};

// r57cli ocr: the screenshot's words and boxes as one JSON object (text/words_json.h, with the
// languages used) on standard output; a failure as the other commands report theirs with --json.
ExitCode runOcr(const OcrOptions &options, const config::ProgramOptions &program);

} // namespace r57::cli
