/*
 * Glue between the image window's save commands and the save core: each command builds a fresh
 * context carrying the dialog, the enable callback, the folder and type state and a save callback,
 * and every write passes through write(), which adds the message boxes and drives the PDF progress
 * dialog. Only saves that go through SaveImageFile tell the saved handler; saveCopy skips it.
 */
#include "save_controller.h"

#include "gui/output/save_dialog.h"
#include "gui/output/save_progress_dialog.h"
#include "output/save_folder_store.h"

namespace r57::output {

namespace {
constexpr const char *kPdfErrorTitle = "PDF error";
}

SaveController::SaveController(const config::IniSettings &settings, ImageSaveState &state,
                               QWidget *parent, SaveProgressDialog *progress)
    : m_settings(settings), m_state(state), m_parent(parent), m_progress(progress) {
    m_dialog = [this](const SaveDialogRequest &request, const SaveDialogModel &model) {
        return runSaveDialog(m_parent, request, model);
    };
}

SaveCommandContext SaveController::context(const SaveTarget &target) {
    // Built anew per command, so the dialog and enable callback are copied as they are now; a
    // setter called later only reaches the next command.
    SaveCommandContext context{.hasImage = target.hasImage,
                               .modelText = target.modelText,
                               .saveFolder = target.SaveFolder,
                               .saveFileType = target.SaveFileType,
                               .state = m_state,
                               .dialog = m_dialog,
                               .save = {},
                               .enableMainButtons = m_enable,
                               .saveFolderChanged = {},
                               .now = {}};
    // The source is copied into the callback, and the save goes through SaveImageFile so that a
    // finished save reaches the saved handler.
    context.save = [this, source = target.source](const std::filesystem::path &path,
                                                  FileTypeCode type) {
        return SaveImageFile(source, path, type);
    };
    // With no state file the folder callback stays empty.
    if (!m_stateFile.empty()) {
        context.saveFolderChanged = [file = m_stateFile](const std::filesystem::path &folder) {
            StoreSaveFolder(file, folder);
        };
    }
    return context;
}

void SaveController::saveButtonClick(const SaveTarget &target) {
    SaveCommandContext c = context(target);
    output::saveButtonClick(c);
}

void SaveController::overwriteActionClick(const SaveTarget &target) {
    SaveCommandContext c = context(target);
    output::overwriteActionClick(c);
}

void SaveController::saveActionClick(const SaveTarget &target) {
    SaveCommandContext c = context(target);
    output::saveActionClick(c);
}

SaveOutcome SaveController::SaveImageFile(const OutputSource &source,
                                          const std::filesystem::path &path, FileTypeCode type) {
    const SaveOutcome outcome = write(source, path, type);
    // Only a Saved outcome is reported; a failed or stopped save leaves the handler untold.
    if (outcome == SaveOutcome::Saved && m_saved) {
        m_saved(path);
    }
    return outcome;
}

SaveOutcome SaveController::saveCopy(const OutputSource &source, const std::filesystem::path &path,
                                     FileTypeCode type) {
    return write(source, path, type);
}

SaveOutcome SaveController::write(const OutputSource &source, const std::filesystem::path &path,
                                  FileTypeCode type) {
    SaveHooks hooks;
    hooks.message = [this](const std::string &text) {
        showOutputMessage(m_messages, m_parent, m_settings.MsgConfirmation, text);
    };
    hooks.pdfError = [this](const std::string &text) {
        showOutputMessage(m_messages, m_parent, kPdfErrorTitle, text);
    };
    // The progress callback holds this local by reference, so the hooks must not be kept past this
    // call.
    bool progressShown = false;
    if (m_progress != nullptr) {
        hooks.pdfProgress = [this, &progressShown](int rowsDone, int rowCount) {
            // The first report shows the dialog with the row count; with three rows, (1, 3) starts
            // it and (3, 3) hides it.
            if (!progressShown) {
                m_progress->start(rowCount);
                progressShown = true;
            }
            const bool goOn = m_progress->step(rowsDone);
            if (!goOn || rowsDone == rowCount) {
                m_progress->finish();
            }
            return goOn;
        };
    }
    const SaveOutcome outcome =
        output::SaveImageFile(source, path, type, m_settings.MsgFileSaveErr, hooks);
    // Hides the dialog when the core stopped before its last row, since the callback hides it only
    // on cancel or on the last row.
    if (progressShown) {
        m_progress->finish();
    }
    return outcome;
}

} // namespace r57::output
