/*
 * Turns the options' save and recognition switches into task descriptions; each returns nothing
 * when its switch is off.
 */
#include "capture/option_tasks.h"

#include "platform/system/folders.h"
#include "text/recognition_languages.h"

namespace r57::capture {

std::optional<AutoSaveTask> autoSaveTask(const config::ProgramOptions &options) {
    if (!options.saveEveryCapture)
        return std::nullopt;
    AutoSaveTask task;
    task.folder =
        options.autoSaveFolder.empty() ? platform::documentsFolder() : options.autoSaveFolder;
    // The type is looked up from a file name built with the configured extension; an unknown type
    // falls back to JPEG.
    task.type = output::fileTypeForName("capture." + options.autoSaveType)
                    .value_or(output::FileTypeCode::Jpeg);
    return task;
}

std::optional<text::RecognitionSettings> recognitionTask(const config::ProgramOptions &options) {
    if (!options.recogniseText)
        return std::nullopt;
    text::RecognitionSettings settings;
    settings.languages = text::parseLanguages(options.recognitionLanguages);
    return settings;
}

} // namespace r57::capture
