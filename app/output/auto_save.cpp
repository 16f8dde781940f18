/*
 * Saves a composed scan into a folder under a generated name in two steps. SaveComposedScan first
 * writes a hidden file. renameWithoutReplacing then gives that file a generated name, and a fresh
 * name is tried when another writer took the previous one first. Every failure after the folder
 * exists removes the hidden file and reports the folder with a reason.
 */
#include "output/auto_save.h"

#include "output/auto_file_name.h"
#include "platform/system/rename_no_replace.h"

#include <atomic>
#include <system_error>
#include <unistd.h>

namespace r57::output {

namespace fs = std::filesystem;

namespace {

// Enough for a folder that fills up with generated names while we try; a
// name taken this often means something else is wrong.
constexpr int kNameAttempts = 1000;

fs::path hiddenName(const fs::path &folder) {
    static std::atomic<unsigned> counter{0};
    // The process id and a process-wide atomic counter keep hidden names apart between processes
    // and between threads of this one. The leading dot hides them from ordinary listings.
    return folder / (".r57-saving-" + std::to_string(::getpid()) + "-" +
                     std::to_string(counter.fetch_add(1)));
}

} // namespace

AutoSaveResult saveUnderGeneratedName(image::ComposedScan &scan, const fs::path &folder,
                                      std::string_view modelText, FileTypeCode type,
                                      std::time_t now, bool freeLayers,
                                      const text::ScreenshotText *words) {
    AutoSaveResult result;
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        result.failure = folder.string() + ": " + error.message();
        return result;
    }
    const fs::path hidden = hiddenName(folder);
    result.report = SaveComposedScan(scan, hidden, type, freeLayers, words);
    if (result.report.outcome != SaveOutcome::Saved) {
        const std::string why = saveFailureReason(result.report);
        result.failure = folder.string() + (why.empty() ? "" : ": " + why);
        // A failed save may have left a partial hidden file behind.
        fs::remove(hidden, error);
        return result;
    }
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const fs::path target = folder / MakeAutoFileName(modelText, folder, type, now);
        error = platform::renameWithoutReplacing(hidden, target);
        if (!error) {
            result.file = target;
            return result;
        }
        // file_exists means the name was taken between the probe and the rename, so a new name is
        // generated. Any other error ends the attempts.
        if (error != std::errc::file_exists)
            break;
    }
    result.failure = folder.string() + ": " +
                     (error ? error.message() : std::string("no free name for the file"));
    std::error_code ignored;
    fs::remove(hidden, ignored);
    return result;
}

} // namespace r57::output
