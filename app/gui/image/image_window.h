#pragma once
// The image window: every capture is shown here, composed with the projector
// screenshot, and can be adjusted by hand, viewed full screen, saved and
// printed. The images and the arithmetic live in ImageWindowModel,
// ImageWindowLayout and ProjectionAdjuster; this window forwards its events
// to them and shows what they hold. It also keeps the monitor table for the
// projector screenshot. GUI thread only; re-warps run on a worker thread and
// come back as queued calls.
#include "config/ini_settings.h"
#include "gui/image/image_window_host.h"
#include "gui/output/save_controller.h"
#include "image/geometry/monitor_table.h"
#include "image/window_model/image_window_layout.h"
#include "image/window_model/image_window_model.h"
#include "image/window_model/projection_adjuster.h"
#include "output/output_source.h"
#include "output/save_commands.h"
#include "text/pending_text.h"

#include <QPoint>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QImage;
class QLabel;
class QMenu;
class QMenuBar;
class QMimeData;
class QProgressBar;
class QTimer;
class QToolButton;

namespace r57::output {
class PrintController;
class SaveProgressDialog;
} // namespace r57::output

namespace r57::share {
class ClipboardOffer;
struct DesktopTool;
} // namespace r57::share

namespace r57::image {

class LayeredView;
class FullScreenView;

// An album page: its album's folder and its number there.
struct AlbumPage {
    std::filesystem::path album;
    int number = 0;
    friend bool operator==(const AlbumPage &, const AlbumPage &) = default;
};

class ImageWindow : public QWidget {
public:
    explicit ImageWindow(const config::IniSettings &settings);
    ~ImageWindow() override;

    void setHost(ImageWindowHost host);
    void setFullScreenWindow(FullScreenView *full) { m_full = full; }
    // Saving and printing; `progress` is the PDF progress dialog, `stateFile`
    // remembers the save folder across runs (empty: not remembered).
    void setOutput(output::SaveProgressDialog *progress, const std::filesystem::path &stateFile);
    output::SaveController &saveController() { return *m_save; }
    output::PrintController &printController() { return *m_print; }
    // What a save or print of the shown image starts from.
    output::OutputSource outputSource() const;

    MonitorTable &monitorTable() { return m_monitorTable; }
    const MonitorTable &monitorTable() const { return m_monitorTable; }
    // Rebuilds the monitor table: 0 done, 2 failed.
    int EnumerateMonitors();

    // The board's page values asked for the strip view (opening a file
    // follows the last capture).
    void setStripMode(bool on) { m_stripMode = on; }
    bool StripMode() const { return m_stripMode; }

    // Takes the projector screenshot for the next file opened: true when
    // taken, false when the user kept the unsaved image or the grab failed
    // (the failure has been reported).
    bool CaptureProjectorDisplay();
    // The same grab handed straight to the caller (a capture composes it).
    bool grabProjector(Raster &screenshot);
    // The progress bar at its empty start before a capture.
    void resetProgressForCapture();
    // A screenshot from elsewhere (a file) for the next file opened.
    void setScreenshot(Raster screenshot);
    const Raster &pendingScreenshot() const { return m_screenshot; }

    // What a composition for this window depends on: the mark colour and
    // board variant of the main window, the settings' kernels, the screen.
    ComposeSettings composeSettings() const;
    // Shows a composed scan; with kOpenDetectFailed the whitened board
    // alone. A scan that did not load leaves the shown image. Returns its code.
    int showScan(ComposedScan scan);
    // Composes a board file with the pending screenshot and shows it: 0
    // shown and composed; -1 the file failed to load; -2 it holds no image;
    // -3 loading raised an error; -4 the detection did not run to its end
    // (the whitened board stays shown).
    int openBoardFile(const std::filesystem::path &file);
    void PrepareImageWindow();
    void PlaceImageWindow();
    void ReleaseAllImages();

    // The shown image is that album page: each adjustment by hand that
    // moves or reshapes the projection is stored in it. Showing another
    // image ends that.
    void showingAlbumPage(std::filesystem::path album, int number);
    const std::optional<AlbumPage> &albumPage() const { return m_albumPage; }
    // The page is gone (deleted): nothing more is stored in it.
    void forgetAlbumPage() { m_albumPage.reset(); }

    // The shown capture's screenshot is being recognised (or was): a PDF save places its words
    // where the projection lies when it is saved, after waiting for them with a progress dialog
    // whose Cancel saves the PDF without text. Showing another image ends that.
    void showingText(std::shared_ptr<text::PendingText> text);
    // The words for a PDF of the image as it stands; may wait as said.
    text::PlacedWords pdfWords();

    // Name the shown image was saved under; empty while it is unsaved.
    const std::string &SavedFileName() const { return m_saveState.SavedFileName; }
    // Marks the image as it stands as saved under `name`.
    void setSavedFileName(std::string name);
    // The same for a save made elsewhere (the automatic save), and says so.
    void savedElsewhere(const std::filesystem::path &file);
    // Never saved, or adjusted (moved, reshaped, aspect switched) since the
    // last save into something else than what was saved.
    bool imageUnsaved() const;
    // Before something replaces a shown unsaved image: asks MsgFileNotSave;
    // true to go on.
    bool mayReplaceImage();
    ImageWindowModel &model() { return m_model; }
    const ProjectionAdjuster &adjuster() const { return m_adjuster; }
    const ImageWindowLayout &layout() const { return m_layout; }
    // The merged image of every layer (for saving, printing, full screen).
    int ComposeLayers(Raster &out) const { return m_model.merge(out); }
    // The sentence about marks that were not found; empty when all were.
    QString statusText() const;
    // Re-warps started and finished since the window was made (for tests).
    int rewarpsStarted() const { return m_rewarpsStarted; }
    int rewarpsApplied() const { return m_rewarpsApplied; }
    bool rewarpRunning() const { return m_rewarpGeneration != m_rewarpApplied; }

    void saveButtonClick();
    void aspectButtonClick();
    void fullScreenButtonClick();
    void printButtonClick();
    void overwriteActionClick();
    void saveActionClick();
    void printActionClick();
    void undoAdjustment();
    void redoAdjustment();
    void resetToDetectedArea();

    // Handing the image to other programs, as a save would write it: the
    // clipboard (with the saved file too while it matches), a drag, the
    // mail program and the default viewer. Files handed over are written
    // into the program's private folder (share::handoffFolder()).
    void copyActionClick();
    void sendByMailActionClick();
    void openWithActionClick();
    // What a drag offers: the image as a PNG file in the private folder and
    // as image/png. Null when nothing can be dragged (a failed write has
    // been reported).
    std::unique_ptr<QMimeData> dragMimeData();
    // Asks which type to send by e-mail (default: a list, JPEG first);
    // nothing when the user cancels.
    void setMailTypeQuestion(std::function<std::optional<output::FileTypeCode>()> ask) {
        m_askMailType = std::move(ask);
    }

    QMenuBar *menus = nullptr;
    QMenu *fileMenu = nullptr;
    QAction *overwriteAction = nullptr;
    QAction *saveAction = nullptr;
    QAction *printAction = nullptr;
    QAction *sendMailAction = nullptr;
    QAction *openWithAction = nullptr;
    QAction *ResetArea = nullptr;
    QAction *undoAction = nullptr;
    QAction *redoAction = nullptr;
    QMenu *editMenu = nullptr;
    QAction *copyAction = nullptr;
    QMenu *albumMenu = nullptr;
    QAction *showAlbumAction = nullptr;
    QAction *newAlbumAction = nullptr;
    QWidget *buttonPanel = nullptr;
    QToolButton *saveButton = nullptr;
    QToolButton *aspectButton = nullptr;
    QToolButton *fullScreenButton = nullptr;
    QToolButton *printButton = nullptr;
    QToolButton *copyButton = nullptr;
    // Dragged (not clicked): the image leaves the window.
    QToolButton *dragButton = nullptr;
    LayeredView *boardView = nullptr;
    QProgressBar *statusProgress = nullptr;
    QLabel *StatusLine = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void waitForRewarps();
    output::SaveTarget saveTarget();
    void showComposedImage();
    void showComposition();
    void showStrips();
    void applyAdjustment(const AdjustResult &result);
    void showHandles();
    void startRewarp(const Reshape &reshape);
    void storeAlbumLook();
    void applyLayout(const LayoutResult &result);
    WindowState windowState() const;
    Size screenSize() const;
    void setProgress(int value);
    void updateActions();
    bool askYesNo(const std::string &text);
    void showMessage(const std::string &text);
    ImageWindowInputs inputs() const;
    void wireSaveController();
    void imageSaved(const std::filesystem::path &file);
    void placeButtons(const ButtonRow &row);

    // Output actions (image_window_share.cpp).
    QImage outputImage();
    std::optional<std::filesystem::path> writeHandoffFile(const output::OutputSource &source,
                                                          output::FileTypeCode type);
    bool toolFound(const share::DesktopTool &tool);
    void handFile(const share::DesktopTool &tool, output::FileTypeCode type);
    std::optional<output::FileTypeCode> askMailType();
    bool dragGesture(bool needsControl, QEvent *event);
    void startDrag();

    // What a save writes beyond the layers' pixels: where the projection is
    // and how the strips are shown.
    struct SavedLook {
        ProjectionCorners corners;
        Point projectionPosition;
        bool aspectSqueezed = false;
        friend bool operator==(const SavedLook &, const SavedLook &) = default;
    };
    SavedLook currentLook() const;

    void boardViewMouseDown(int layer, Qt::MouseButton button, int x, int y);
    void boardViewMouseMove(int x, int y);
    void boardViewMouseUp(Qt::MouseButton button, int x, int y);
    DisplayMapping mapping() const;

    const config::IniSettings &m_settings;
    ImageWindowHost m_host;
    FullScreenView *m_full = nullptr;
    MonitorTable m_monitorTable;
    ImageWindowModel m_model;
    ImageWindowLayout m_layout;
    ProjectionAdjuster m_adjuster;
    Raster m_screenshot; // taken for the next capture
    bool m_stripMode = false;
    bool m_applyingLayout = false;
    QTimer *m_moveResizeEnd = nullptr;
    output::ImageSaveState m_saveState;
    SavedLook m_savedLook; // as of the last save
    // Used when no main window lends its save folder and type.
    std::filesystem::path m_ownSaveFolder;
    output::FileTypeCode m_ownSaveFileType = output::FileTypeCode::Jpeg;
    std::unique_ptr<output::SaveController> m_save;
    std::unique_ptr<output::PrintController> m_print;
    std::uint64_t m_rewarpGeneration = 0;
    std::uint64_t m_rewarpApplied = 0;
    int m_rewarpsStarted = 0;
    int m_rewarpsApplied = 0;
    std::optional<AlbumPage> m_albumPage;
    std::shared_ptr<text::PendingText> m_text;
    QString m_recognitionNote; // why the last PDF saved has no text
    share::ClipboardOffer *m_clipboard = nullptr;
    std::function<std::optional<output::FileTypeCode>()> m_askMailType;
    // Where a press that may become a drag of the image began.
    std::optional<QPoint> m_dragStart;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace r57::image
