#pragma once
// What the image window calls for its save button, File > Overwrite and
// File > Save as: the save dialog, the PDF progress dialog and the messages
// around the save core. The dialog and the messages can be replaced (tests).
// GUI thread only.
#include "config/ini_settings.h"
#include "gui/output/output_messages.h"
#include "output/save_commands.h"

#include <filesystem>
#include <functional>
#include <string>

class QWidget;

namespace r57::output {

class SaveProgressDialog;

// The shown image and where it goes: built by the image window per command.
struct SaveTarget {
    bool hasImage = false;
    OutputSource source;               // merges the window's layers
    std::string modelText;             // the main window's ModelText
    std::filesystem::path &SaveFolder; // the main window's save dialog state
    FileTypeCode &SaveFileType;
};

class SaveController {
public:
    // `state` is the image window's save state; `progress` the long-lived
    // PDF progress dialog (may be null: no progress shown, no cancel).
    SaveController(const config::IniSettings &settings, ImageSaveState &state, QWidget *parent,
                   SaveProgressDialog *progress);

    void setDialog(RunSaveDialog dialog) { m_dialog = std::move(dialog); }
    void setMessageSink(MessageSink sink) { m_messages = std::move(sink); }
    void setEnableMainButtons(std::function<void(bool)> enable) { m_enable = std::move(enable); }
    // The file that remembers the last folder across runs; empty: none.
    void setStateFile(std::filesystem::path file) { m_stateFile = std::move(file); }
    // Told every file a save has written whole.
    void setSavedHandler(std::function<void(const std::filesystem::path &)> handler) {
        m_saved = std::move(handler);
    }

    void saveButtonClick(const SaveTarget &target);
    void overwriteActionClick(const SaveTarget &target);
    void saveActionClick(const SaveTarget &target);

    // The save core with the progress dialog and the messages.
    SaveOutcome SaveImageFile(const OutputSource &source, const std::filesystem::path &path,
                              FileTypeCode type);
    // The same save for a copy handed to another program: the saved handler
    // is not told, so the shown image stays as saved or unsaved as it was.
    SaveOutcome saveCopy(const OutputSource &source, const std::filesystem::path &path,
                         FileTypeCode type);

    ImageSaveState &state() { return m_state; }

private:
    SaveCommandContext context(const SaveTarget &target);
    SaveOutcome write(const OutputSource &source, const std::filesystem::path &path,
                      FileTypeCode type);

    const config::IniSettings &m_settings;
    ImageSaveState &m_state;
    QWidget *m_parent;
    SaveProgressDialog *m_progress;
    RunSaveDialog m_dialog;
    MessageSink m_messages;
    std::function<void(bool)> m_enable;
    std::filesystem::path m_stateFile;
    std::function<void(const std::filesystem::path &)> m_saved;
};

} // namespace r57::output
