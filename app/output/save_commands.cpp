/*
 * Runs the save button, Overwrite and Save as over a SaveCommandContext. The context refers to the
 * dialog's folder, the file type and the window's ImageSaveState, so changes made here stay with
 * the caller. Each command returns early when there is no image and keeps the main buttons
 * disabled for its duration through ButtonsOff. Each one ends in saveToState, which calls
 * context.save and clears SavedFileName unless the outcome is Saved. The dialog is reached only
 * through ask, which copies the chosen filter's type and file name back into the context.
 */
#include "save_commands.h"

namespace r57::output {

namespace {

// Disables the buttons when built and enables them again when destroyed, so every return path of a
// command restores them.
class ButtonsOff {
public:
    explicit ButtonsOff(const std::function<void(bool)> &enable) : m_enable(enable) {
        if (m_enable) {
            m_enable(false);
        }
    }
    ~ButtonsOff() {
        if (m_enable) {
            m_enable(true);
        }
    }
    ButtonsOff(const ButtonsOff &) = delete;
    ButtonsOff &operator=(const ButtonsOff &) = delete;

private:
    // A reference to the context's function, not a copy, so the context must outlive the guard;
    // each command's local scope ensures this.
    const std::function<void(bool)> &m_enable;
};

void setSaveFolder(SaveCommandContext &context, const std::filesystem::path &file) {
    const std::filesystem::path folder = file.parent_path();
    // A bare file name has an empty parent and leaves the folder as it was. The callback fires
    // only on a real change.
    if (!folder.empty() && folder != context.saveFolder) {
        context.saveFolder = folder;
        if (context.saveFolderChanged) {
            context.saveFolderChanged(folder);
        }
    }
}

SaveDialogModel modelFor(const SaveCommandContext &context) {
    SaveDialogModel model(context.modelText, context.now);
    model.setNameStamp(context.state.NameStamp);
    return model;
}

// Writes to the state's file; true when the file now holds the image. A
// failed or cancelled save leaves the image unsaved.
bool saveToState(SaveCommandContext &context) {
    // A missing save function counts as WriteFailed.
    const SaveOutcome outcome =
        context.save ? context.save(context.state.SavedFileName, context.state.SavedFileType)
                     : SaveOutcome::WriteFailed;
    // Cancelled also clears the name, so the next press of the save button asks again, yet
    // Cancelled still returns true.
    if (outcome != SaveOutcome::Saved) {
        context.state.SavedFileName.clear();
    }
    return outcome == SaveOutcome::Saved || outcome == SaveOutcome::Cancelled;
}

std::optional<SaveDialogChoice> ask(SaveCommandContext &context, const SaveDialogModel &model,
                                    const std::string &fileName) {
    if (!context.dialog) {
        return std::nullopt;
    }
    SaveDialogRequest request;
    request.folder = context.saveFolder;
    request.fileName = fileName;
    // Any type other than JPEG or PNG opens on filter 3.
    request.filterIndex = filterIndexForType(context.saveFileType);
    std::optional<SaveDialogChoice> choice = context.dialog(request, model);
    if (choice) {
        // An unknown filter index leaves saveFileType as it was. Only the file name is kept, for
        // the next Save as to offer.
        if (const std::optional<FileTypeCode> type = typeForFilterIndex(choice->filterIndex)) {
            context.saveFileType = *type;
        }
        context.state.DialogFileName = choice->path.filename().string();
    }
    return choice;
}

} // namespace

void saveButtonClick(SaveCommandContext &context) {
    if (!context.hasImage) {
        return;
    }
    const ButtonsOff off(context.enableMainButtons);
    if (!context.state.SavedFileName.empty()) {
        // Already saved: the same file again, without a dialog.
        const std::filesystem::path written = context.state.SavedFileName;
        saveToState(context);
        setSaveFolder(context, written);
        return;
    }
    SaveDialogModel model = modelFor(context);
    const std::string proposed = model.propose(context.saveFolder, context.saveFileType);
    // The stamp goes into both the state and the model, so the dialog can tell the generated name
    // through type and folder changes.
    context.state.NameStamp = nameStampOf(proposed);
    model.setNameStamp(context.state.NameStamp);
    const std::optional<SaveDialogChoice> choice = ask(context, model, proposed);
    if (!choice) {
        return;
    }
    // The folder is recorded before writing, whereas Save as records it only when saveToState
    // returns true.
    setSaveFolder(context, choice->path);
    context.state.SavedFileType = context.saveFileType;
    context.state.SavedFileName = choice->path.string();
    saveToState(context);
}

void overwriteActionClick(SaveCommandContext &context) {
    if (!context.hasImage) {
        return;
    }
    if (context.state.SavedFileName.empty()) {
        // Never saved, so this goes to Save as, which takes its own ButtonsOff. The guard here
        // comes after the call, so the two guards never nest.
        saveActionClick(context);
        return;
    }
    const ButtonsOff off(context.enableMainButtons);
    saveToState(context);
}

void saveActionClick(SaveCommandContext &context) {
    if (!context.hasImage) {
        return;
    }
    const ButtonsOff off(context.enableMainButtons);
    const SaveDialogModel model = modelFor(context);
    // Reuses the name from the last dialog, or else a fresh proposal. The stamp comes from the
    // state, as the save button last set it.
    const std::string fileName = context.state.DialogFileName.empty()
                                     ? model.propose(context.saveFolder, context.saveFileType)
                                     : context.state.DialogFileName;
    const std::optional<SaveDialogChoice> choice = ask(context, model, fileName);
    if (!choice) {
        return;
    }
    context.state.SavedFileType = context.saveFileType;
    context.state.SavedFileName = choice->path.string();
    if (saveToState(context)) {
        setSaveFolder(context, choice->path);
    }
}

} // namespace r57::output
