#pragma once
// Saving a capture without a dialog: under the generated name (see
// auto_file_name.h) in a chosen folder. The file is written under a hidden
// name first and then given the generated one only if that is still free,
// so that writers that save at the same moment, in this process or another,
// each get a name of their own and nobody sees a half-written file.
// Calling thread.
#include "image/composition/compose_scan.h"
#include "output/file_type.h"
#include "output/save_composed_scan.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace r57::output {

struct AutoSaveResult {
    std::filesystem::path file; // where it was saved; empty when it was not
    SaveReport report;
    std::string failure; // why not, in a few words (the folder named)
};

// `now` gives the date in the name (wall-clock seconds). A missing folder is
// made. With `freeLayers` the layers go as soon as they are merged. A PDF has
// `words` as its text layer.
AutoSaveResult saveUnderGeneratedName(image::ComposedScan &scan,
                                      const std::filesystem::path &folder,
                                      std::string_view modelText, FileTypeCode type,
                                      std::time_t now, bool freeLayers,
                                      const text::ScreenshotText *words = nullptr);

} // namespace r57::output
