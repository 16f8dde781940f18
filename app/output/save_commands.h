#pragma once
// The image window's three save commands: the save button (first save asks,
// later ones write over the same file), File > Overwrite and File > Save as.
// The dialog and the save core are passed in, so the flow runs the same with
// the real dialog and in tests. GUI thread in the program.
#include "output/file_type.h"
#include "output/save_dialog_model.h"
#include "output/save_image_file.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace r57::output {

// The image window's save state. startNewImage() when the window shows a
// new capture.
struct ImageSaveState {
    std::string SavedFileName; // full path of the last save; empty: unsaved
    FileTypeCode SavedFileType = FileTypeCode::Jpeg;
    std::string NameStamp;      // of the name the save button last proposed
    std::string DialogFileName; // the name the dialog keeps for Save as

    void startNewImage() {
        SavedFileName.clear();
        DialogFileName.clear();
    }
};

struct SaveDialogRequest {
    std::filesystem::path folder; // opens here
    std::string fileName;         // in the name box
    int filterIndex = 1;          // 1 JPEG, 2 PNG, 3 PDF
};

struct SaveDialogChoice {
    std::filesystem::path path; // full path of the chosen file
    int filterIndex = 1;
};

// Shows the save dialog; the model answers its type and folder changes.
// Nothing when the user cancels.
using RunSaveDialog = std::function<std::optional<SaveDialogChoice>(const SaveDialogRequest &,
                                                                    const SaveDialogModel &)>;
// Writes the shown image (SaveImageFile over the window's layers).
using SaveFileFunction = std::function<SaveOutcome(const std::filesystem::path &, FileTypeCode)>;

struct SaveCommandContext {
    bool hasImage = false;             // the window shows an image
    std::string modelText;             // the main window's ModelText
    std::filesystem::path &saveFolder; // the save dialog's state: folder
    FileTypeCode &saveFileType;        // and type
    ImageSaveState &state;
    RunSaveDialog dialog;
    SaveFileFunction save;
    std::function<void(bool)> enableMainButtons;                          // may be empty
    std::function<void(const std::filesystem::path &)> saveFolderChanged; // may be empty
    std::function<std::time_t()> now;                                     // empty: the clock
};

void saveButtonClick(SaveCommandContext &context);
void overwriteActionClick(SaveCommandContext &context);
void saveActionClick(SaveCommandContext &context);

} // namespace r57::output
