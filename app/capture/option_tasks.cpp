#include "capture/option_tasks.h"

#include "platform/system/folders.h"

namespace r57::capture {

std::optional<AutoSaveTask> autoSaveTask(const config::ProgramOptions &options) {
    if (!options.saveEveryCapture)
        return std::nullopt;
    AutoSaveTask task;
    task.folder =
        options.autoSaveFolder.empty() ? platform::documentsFolder() : options.autoSaveFolder;
    task.type = output::fileTypeForName("capture." + options.autoSaveType)
                    .value_or(output::FileTypeCode::Jpeg);
    return task;
}

} // namespace r57::capture
