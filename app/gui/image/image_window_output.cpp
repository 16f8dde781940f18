// The image window: saving and printing the shown image.
#include "image_window.h"

#include "gui/image/image_window_detail.h"
#include "gui/output/print_controller.h"
#include "gui/output/save_controller.h"
#include "image/composition/compose_layers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLabel>

namespace r57::image {

void ImageWindow::setOutput(output::SaveProgressDialog *progress,
                            const std::filesystem::path &stateFile) {
    // setOutput must run before any save click, because the click handlers use m_save without
    // checking it. The controller shares m_saveState with this window, so a save it makes updates
    // SavedFileName seen here.
    m_save = std::make_unique<output::SaveController>(m_settings, m_saveState, this, progress);
    m_save->setStateFile(stateFile);
    m_save->setEnableMainButtons([this](bool enable) {
        // The main window's buttons are switched only when the host supplies that callback.
        if (m_host.enableMainButtons)
            m_host.enableMainButtons(enable);
    });
    wireSaveController();
}

void ImageWindow::wireSaveController() {
    m_save->setSavedHandler([this](const std::filesystem::path &file) { imageSaved(file); });
}

void ImageWindow::imageSaved(const std::filesystem::path &file) {
    // Recording the look at save time is what imageUnsaved compares against later. A note on why a
    // PDF has no text is shown once with this message and then cleared.
    m_savedLook = currentLook();
    StatusLine->setText(tr("Saved to %1").arg(QString::fromStdString(file.string())) +
                        (m_recognitionNote.isEmpty() ? QString() : ". " + m_recognitionNote));
    m_recognitionNote.clear();
}

ImageWindow::SavedLook ImageWindow::currentLook() const {
    SavedLook look;
    // Without an active adjuster, the corners and position keep their defaults, so only the aspect
    // setting can tell two such looks apart.
    if (m_adjuster.active()) {
        look.corners = m_adjuster.corners();
        look.projectionPosition = m_adjuster.projectionPosition();
    }
    look.aspectSqueezed = m_model.AspectSqueezed();
    return look;
}

void ImageWindow::setSavedFileName(std::string name) {
    m_saveState.SavedFileName = std::move(name);
    m_savedLook = currentLook();
}

void ImageWindow::savedElsewhere(const std::filesystem::path &file) {
    setSavedFileName(file.string());
    imageSaved(file);
}

bool ImageWindow::mayReplaceImage() {
    // The question is asked only when the window is visible, an image is loaded and that image is
    // unsaved; every other case goes on without asking.
    return !isVisible() || !m_model.loaded() || !imageUnsaved() ||
           askYesNo(m_settings.MsgFileNotSave);
}

bool ImageWindow::imageUnsaved() const {
    // For example, after saving as a.jpg and moving the projection, the look differs and the image
    // counts as unsaved. Undoing back to the saved corners and position makes it saved again.
    return m_saveState.SavedFileName.empty() || !(m_savedLook == currentLook());
}

output::OutputSource ImageWindow::outputSource() const {
    output::OutputSource source;
    // The merge is deferred: the lambda captures this and merges when the save or print asks,
    // returning nothing if the merge fails.
    source.merge = [this]() -> std::optional<Raster> {
        Raster merged;
        if (m_model.merge(merged) != kComposeOk)
            return std::nullopt;
        return merged;
    };
    source.loadedWidth = m_model.loadedWidth();
    source.loadedHeight = m_model.loadedHeight();
    if (m_model.wideBoard())
        source.modelVariant.push_back(
            'W'); // (assigning a literal trips a GCC 12 -Wrestrict false positive)
    source.aspectSqueezed = m_model.AspectSqueezed();
    // Words are offered only while there is pending or kept text.
    if (m_text) {
        // The save runs on this thread; the window outlives it.
        auto *window = const_cast<ImageWindow *>(this);
        source.words = [window] { return window->pdfWords(); };
    }
    return source;
}

void ImageWindow::waitForRewarps() {
    // A save or print takes the projection as the last reshape left it.
    while (rewarpRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

output::SaveTarget ImageWindow::saveTarget() {
    // The host's save folder and type are used when the host provides them; otherwise the window's
    // own are used. The model text is empty without a host callback.
    return {m_model.composed(), outputSource(), m_host.modelText ? m_host.modelText() : "",
            m_host.SaveFolder ? *m_host.SaveFolder : m_ownSaveFolder,
            m_host.SaveFileType ? *m_host.SaveFileType : m_ownSaveFileType};
}

void ImageWindow::saveButtonClick() {
    waitForRewarps();
    m_save->saveButtonClick(saveTarget());
}

void ImageWindow::overwriteActionClick() {
    waitForRewarps();
    m_save->overwriteActionClick(saveTarget());
}

void ImageWindow::saveActionClick() {
    waitForRewarps();
    m_save->saveActionClick(saveTarget());
}

void ImageWindow::printButtonClick() {
    waitForRewarps();
    m_print->printButtonClick(m_model.composed(), outputSource());
}

void ImageWindow::printActionClick() {
    waitForRewarps();
    m_print->printActionClick(m_model.composed(), outputSource());
}

} // namespace r57::image
