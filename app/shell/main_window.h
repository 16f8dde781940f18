#pragma once
// The small borderless main window: capture, feed, settings and mark buttons,
// help, minimise and close, the version and the connected board model. It
// owns the working values that the settings dialog, the marks and the board
// workflows share. GUI thread only.
#include "capture/working_values.h"
#include "config/ini_settings.h"
#include "gui/config/settings_host.h"
#include "output/save_dialog_model.h"
#include "output/save_folder_store.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QToolButton;

namespace r57::config {
class SettingsDialog;
}
namespace r57::image {
class ImageWindow;
class ProjectorMarks;
} // namespace r57::image

namespace r57::shell {

// Posted by the settings dialog as the last step of its creation.
inline constexpr int StartupCompleteEvent = 1224;

// The long-lived windows the main window works with; all outlive it.
struct MainWindowPeers {
    config::SettingsDialog *settings = nullptr;
    QWidget *full = nullptr;
    image::ProjectorMarks *markers = nullptr;
    QWidget *msg = nullptr;
    image::ImageWindow *image = nullptr;
};

class MainWindow : public QWidget, public config::SettingsHost {
public:
    // Loads every setting and text from iniFile into `settings`, which must
    // outlive the window, and lays the window out.
    MainWindow(config::IniSettings &settings, std::filesystem::path iniFile);
    ~MainWindow() override;

    void setPeers(const MainWindowPeers &peers) { m_peers = peers; }
    // The board workflows attach here; until then the buttons do nothing else.
    void setCaptureHandler(std::function<void()> handler) { m_captureHandler = std::move(handler); }
    void setFeedHandler(std::function<void()> handler) { m_feedHandler = std::move(handler); }
    // Its context menu and Ctrl+L: the album window, and a new album.
    void setAlbumHandlers(std::function<void()> show, std::function<void()> start) {
        m_showAlbum = std::move(show);
        m_newAlbum = std::move(start);
    }
    // Run once the window has been closed (the program then ends).
    void setClosedHandler(std::function<void()> handler) { m_closedHandler = std::move(handler); }
    // Tests answer the questions and messages instead of a message box.
    void setAskYesNo(std::function<bool(const std::string &)> ask) { m_askYesNo = std::move(ask); }
    void setMessageSink(std::function<void(const std::string &)> sink) {
        m_messageSink = std::move(sink);
    }
    // Told of every message the window shows, before it shows it.
    void setMessageWatcher(std::function<void(const std::string &)> watcher) {
        m_messageWatcher = std::move(watcher);
    }
    // Runs `handler` once the start-up has finished: at its end, or at once
    // when it has.
    void whenStartedUp(std::function<void()> handler);
    bool startedUp() const { return m_startupDone; }

    capture::WorkingValues &values() { return m_values; }
    // The save dialog's folder and type, lent to the image window.
    output::SaveDialogState &saveDialogState() { return m_saveDialog; }
    const config::IniSettings &settings() const { return m_settings; }
    // The small state file beside the settings file (the save dialog's folder).
    std::filesystem::path saveStateFile() const {
        return m_iniFile.parent_path() / output::kStateFileName;
    }
    QTimer &keepVisibleTimer() { return m_keepVisibleTimer; }
    // How many window drags a press has started (for tests).
    int dragStarts() const { return m_dragStarts; }

    void EnableMainButtons(bool enable);
    bool MainButtonsEnabled() const { return m_buttonsEnabled; }
    // LabelDevice: the product word, a space and the model text.
    void ShowDeviceLabel(const std::string &text);
    // A Yes/No question titled MsgConfirmation; true for Yes.
    bool askYesNo(const std::string &question);
    void WaitWithMessages(int milliseconds);
    void KeepVisibleCheck();

    void scanButtonClick();
    void feedButtonClick();
    void settingsButtonClick();
    void marksButtonClick() { ToggleMarks(); }
    void helpButtonClick();
    void minimiseButtonClick();
    void closeButtonClick();

    // SettingsHost
    capture::WorkingValues &workingValues() override { return m_values; }
    image::MonitorTable &monitorTable() override;
    void rebuildMonitorTable() override;
    void placeMainButtons() override;
    void setMarkButtonGlyph(int colourIndex) override;
    void ToggleMarks() override;
    void stopKeepVisibleTimer() override { m_keepVisibleTimer.stop(); }
    void startKeepVisibleTimer() override { m_keepVisibleTimer.start(); }
    void raiseMainAndMarks() override;
    void postStartupComplete() override;
    void showMessage(const std::string &text) override;
    std::filesystem::path optionsFile() const override { return m_optionsFile; }

    QLabel *LabelTitle = nullptr;
    QLabel *LabelVerTitle = nullptr;
    QLabel *LabelDevice = nullptr;
    QToolButton *scanButton = nullptr;
    QToolButton *feedButton = nullptr;
    QToolButton *settingsButton = nullptr;
    QToolButton *marksButton = nullptr;
    QToolButton *helpButton = nullptr;
    QToolButton *minimiseButton = nullptr;
    QToolButton *closeButton = nullptr;
    // In the context menu; Ctrl+L shows the album window.
    QAction *showAlbumAction = nullptr;
    QAction *newAlbumAction = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void FormCreate();
    void FormShow();
    void StartupComplete();
    bool FormCloseQuery();
    void startDrag(const QPointF &globalPos);
    QWidget *messageOwner();
    QImage backgroundFor(qreal devicePixelRatio);

    config::IniSettings &m_settings;
    std::filesystem::path m_iniFile;
    std::filesystem::path m_optionsFile;
    capture::WorkingValues m_values;
    output::SaveDialogState m_saveDialog;
    MainWindowPeers m_peers;
    image::MonitorTable m_ownMonitorTable; // used until the image window exists
    QTimer m_keepVisibleTimer;
    QImage m_background;
    QFont m_deviceFont;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_shown = false;
    bool m_startupPending = false;
    bool m_startupDone = false;
    bool m_dragActive = false;
    bool m_buttonsEnabled = false;
    int m_dragStarts = 0;
    QPointF m_dragOffset;
    std::function<void()> m_captureHandler;
    std::function<void()> m_feedHandler;
    std::function<void()> m_closedHandler;
    std::function<void()> m_showAlbum;
    std::function<void()> m_newAlbum;
    std::function<bool(const std::string &)> m_askYesNo;
    std::function<void(const std::string &)> m_messageSink;
    std::function<void(const std::string &)> m_messageWatcher;
    std::vector<std::function<void()>> m_startedUpHandlers;
    QMetaObject::Connection m_buttonConnections[5];
};

} // namespace r57::shell
