#pragma once
// The settings dialog: connection method, projector monitor, mark colour and
// the network board, from a searched list or typed in. Created at start and
// hidden on every close. GUI thread only; the board search runs on a worker
// thread and hands its result back as a queued call.
#include "board_adapters/board_search.h"
#include "config/ini_settings.h"
#include "config/program_options.h"
#include "gui/config/settings_host.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QFrame;
class QKeySequenceEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace r57::config {

class SettingsDialog : public QDialog {
public:
    SettingsDialog(SettingsHost &host, const IniSettings &settings, QWidget *parent = nullptr);
    ~SettingsDialog() override;

    void SetUpSettings();
    void FillMonitorList();

    void ButtonUpdateListClick();
    void ListBoxBoardListClick();
    void okButtonClick();
    void cancelButtonClick();

    // Tests replace the board library calls.
    void setSearchCalls(adapters::BoardSearchCalls calls) { m_searchCalls = calls; }
    bool searchRunning() const { return m_searchRunning; }
    // Tests say whether the desktop has a tray instead of the desktop.
    void setTrayAvailable(std::function<bool()> available) {
        m_trayAvailable = std::move(available);
    }
    // The capture's shortcut in every program, as the program has it.
    struct ShortcutHooks {
        // Whether this desktop lets the program have one at all.
        std::function<bool()> possible;
        // Takes the keys now (OK): nothing when they work, else why not.
        std::function<std::optional<QString>(bool on, const QString &keys)> tryKeys;
        // Where the shortcut stands, a line under the keys.
        std::function<QString()> state;
    };
    void setShortcutHooks(ShortcutHooks hooks) { m_shortcut = std::move(hooks); }

    QTabWidget *tabs = nullptr;
    QWidget *captureTab = nullptr;
    QWidget *networkTab = nullptr;
    QGroupBox *GrBxConnectionSelect = nullptr;
    QRadioButton *RadioButtonAuto = nullptr;
    QRadioButton *RadioButtonUSBConnect = nullptr;
    QRadioButton *RadioButtonNetworkConnect = nullptr;
    QGroupBox *GrBxMonitorSelect = nullptr;
    QComboBox *ComboBoxMonitor = nullptr;
    QGroupBox *GrBxPosColorSelect = nullptr;
    QComboBox *ComboBoxMark = nullptr;
    QCheckBox *albumCheckBox = nullptr;
    QWidget *savingTab = nullptr;
    QCheckBox *autoSaveCheckBox = nullptr;
    QLineEdit *autoSaveFolderEdit = nullptr;
    QPushButton *autoSaveBrowseButton = nullptr;
    QComboBox *autoSaveTypeBox = nullptr;
    QWidget *desktopTab = nullptr;
    QCheckBox *trayCheckBox = nullptr;
    QCheckBox *shortcutCheckBox = nullptr;
    QKeySequenceEdit *shortcutEdit = nullptr;
    QLabel *shortcutStateLabel = nullptr;
    QLabel *LabelBoardList = nullptr;
    QListWidget *ListBoxBoardList = nullptr;
    QPushButton *ButtonUpdateList = nullptr;
    QLabel *LabelBoardConnect = nullptr;
    QLineEdit *boardAddressEdit = nullptr;
    QLabel *LabelPortConnect = nullptr;
    QLineEdit *portEdit = nullptr;
    QFrame *buttonPanel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;
    QWidget *textTab = nullptr;
    QCheckBox *textCheckBox = nullptr;
    QListWidget *textLanguageList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void FormCreate();
    void FormShow();
    void checkConnectRadio(capture::ConnectionMode connectMode);
    void boardSearchFinished(const std::vector<std::string> &entries);
    void attachUpdateListClick(bool attach);
    void storeOptions();
    // The tab of the text recognition.
    void createTextTab();
    void showTextOptions(const ProgramOptions &options);
    void takeTextOptions(ProgramOptions &options) const;
    // The tab of the options file's automatic save.
    void createSavingTab();
    void showSavingOptions(const ProgramOptions &options);
    void takeSavingOptions(ProgramOptions &options) const;
    void browseAutoSaveFolder();
    // The tab of the tray icon and the shortcut.
    void createDesktopTab();
    void showDesktopOptions(const ProgramOptions &options);
    void takeDesktopOptions(ProgramOptions &options) const;
    // False, after telling why, when the chosen shortcut cannot be had.
    bool tryChosenShortcut();

    SettingsHost &m_host;
    const IniSettings &m_settings;
    adapters::BoardSearchCalls m_searchCalls;
    std::thread m_searchThread;
    bool m_searchRunning = false;
    ProgramOptions m_shownOptions; // as the options file had them when shown
    std::function<bool()> m_trayAvailable;
    ShortcutHooks m_shortcut;
    QMetaObject::Connection m_updateListConnection;
};

} // namespace r57::config
