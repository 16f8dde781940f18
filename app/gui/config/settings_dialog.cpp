/*
 * Builds the settings dialog once in the constructor and fills its captions and starting values in
 * SetUpSettings. On each non-spontaneous show it copies the host's working values and the options
 * file back into the widgets. OK checks the address and port and tries the chosen shortcut, then
 * writes the fields into the host's WorkingValues and stores the program options if they changed;
 * every close only hides the dialog. Reloading the board list runs searchBoards on a std::thread
 * and detaches the button meanwhile. The entries come back through a queued call on the GUI
 * thread, which joins the thread.
 */
#include "settings_dialog.h"

#include "capture/settings_rules.h"
#include "config/list_button_layout.h"
#include "config/program_options.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>

#include <algorithm>
#include <ctime>

namespace r57::config {

namespace {

QString text(const std::string &s) {
    return QString::fromStdString(s);
}

// The number of pixels by which the radio buttons sit lower to follow the group box frame.
constexpr int GroupTitleDrop = 5;

// A drop-down list as wide as the design, or wider when its longest entry
// would be cut, up to the group box's inner edge.
void fitComboBox(QComboBox *box) {
    // limit = 353 - 72 - 8 = 273: the group box width less the combo's left edge and an 8 pixel
    // margin.
    const int limit = 353 - 72 - 8;
    // A hint of 150 gives width 209, a hint of 250 gives 250, and a hint of 300 is cut to 273.
    const int wanted = std::max(209, box->sizeHint().width());
    box->setGeometry(72, 40, std::min(wanted, limit), std::max(20, box->sizeHint().height()));
}

} // namespace

SettingsDialog::SettingsDialog(SettingsHost &host, const IniSettings &settings, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint),
      m_host(host), m_settings(settings), m_searchCalls(adapters::boardLinkSearchCalls()) {
    tabs = new QTabWidget(this);
    captureTab = new QWidget;
    networkTab = new QWidget;
    tabs->addTab(captureTab, QString());
    tabs->addTab(networkTab, QString());
    // The other tabs are added after these two, so capture and network stay at indices 0 and 1,
    // which setTabText uses.
    createSavingTab();
    createDesktopTab();
    createTextTab();

    GrBxConnectionSelect = new QGroupBox(captureTab);
    RadioButtonAuto = new QRadioButton(GrBxConnectionSelect);
    RadioButtonUSBConnect = new QRadioButton(GrBxConnectionSelect);
    RadioButtonNetworkConnect = new QRadioButton(GrBxConnectionSelect);
    // The group box title sits higher in the design than Qt draws it; the
    // buttons move down with the frame.
    RadioButtonAuto->move(72, 16 + GroupTitleDrop);
    RadioButtonUSBConnect->move(72, 40 + GroupTitleDrop);
    RadioButtonNetworkConnect->move(72, 64 + GroupTitleDrop);
    GrBxMonitorSelect = new QGroupBox(captureTab);
    ComboBoxMonitor = new QComboBox(GrBxMonitorSelect);
    GrBxPosColorSelect = new QGroupBox(captureTab);
    ComboBoxMark = new QComboBox(GrBxPosColorSelect);

    LabelBoardList = new QLabel(networkTab);
    LabelBoardList->move(64, 16);
    ListBoxBoardList = new QListWidget(networkTab);
    ListBoxBoardList->setGeometry(64, 40, 353, 217);
    ButtonUpdateList = new QPushButton(networkTab);
    ButtonUpdateList->setAutoDefault(false);
    LabelBoardConnect = new QLabel(networkTab);
    LabelBoardConnect->move(64, 300);
    boardAddressEdit = new QLineEdit(networkTab);
    boardAddressEdit->setGeometry(64, 320, 121, 20);
    // The fields only cap the length here; what they contain is checked by checkConnectionFields
    // on OK.
    boardAddressEdit->setMaxLength(16);
    boardAddressEdit->setAttribute(Qt::WA_InputMethodEnabled, false);
    LabelPortConnect = new QLabel(networkTab);
    LabelPortConnect->move(208, 300);
    portEdit = new QLineEdit(networkTab);
    portEdit->setGeometry(208, 320, 121, 20);
    portEdit->setMaxLength(5);
    portEdit->setAttribute(Qt::WA_InputMethodEnabled, false);

    buttonPanel = new QFrame(this);
    okButton = new QPushButton(buttonPanel);
    okButton->setDefault(true);
    cancelButton = new QPushButton(buttonPanel);
    cancelButton->setAutoDefault(false);
    // Left of OK and Cancel: the pages are full, and it counts for the
    // whole program rather than one page.
    albumCheckBox = new QCheckBox(tr("Keep every capture in the album"), buttonPanel);

    // The connection handle is kept so the click can be detached while a search runs.
    attachUpdateListClick(true);
    connect(ListBoxBoardList, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *) { ListBoxBoardListClick(); });
    connect(okButton, &QPushButton::clicked, this, [this] { okButtonClick(); });
    connect(cancelButton, &QPushButton::clicked, this, [this] { cancelButtonClick(); });

    // Runs last because it sizes and places widgets that must already exist.
    FormCreate();
}

SettingsDialog::~SettingsDialog() {
    if (m_searchThread.joinable()) {
        m_searchThread.join();
    }
}

void SettingsDialog::FormCreate() {
    QFont font(text(m_settings.Mode_Font));
    // 9 points when the settings give no size.
    font.setPointSize(m_settings.Mode_Font_Size > 0 ? m_settings.Mode_Font_Size : 9);
    setFont(font);
    // 537 x 455 is the outer size with the frame; the client area holds the
    // page control and the button strip below it.
    setFixedSize(529, 421);
    setWindowTitle(text(m_settings.FormSettingsCaption));
    tabs->setGeometry(0, 0, 529, 380);
    tabs->setCurrentIndex(0);
    okButton->setText(text(m_settings.ButtonOK));
    okButton->setGeometry(328, 8, 75, 25);
    cancelButton->setText(text(m_settings.ButtonCancel));
    cancelButton->setGeometry(420, 8, 75, 25);
    albumCheckBox->adjustSize();
    albumCheckBox->move(16, 8 + (25 - albumCheckBox->height()) / 2);
    buttonPanel->setGeometry(0, 380, 529, 41);
    // Where the update button sits depends on the language setting.
    const ButtonGeometry place = boardListButtonGeometry(m_settings.Language);
    ButtonUpdateList->setGeometry(place.left, place.top, place.width, place.height);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
    m_host.postStartupComplete();
}

void SettingsDialog::SetUpSettings() {
    // A reference, so every write below changes the host's values directly.
    capture::WorkingValues &values = m_host.workingValues();
    m_host.placeMainButtons();

    tabs->setCurrentIndex(0);
    tabs->setTabText(0, text(m_settings.TabCapSettingCaption));
    tabs->setTabText(1, text(m_settings.TabNetSettingCaption));
    GrBxConnectionSelect->setTitle(text(m_settings.GroupConnectionMethodSelect));
    GrBxMonitorSelect->setTitle(text(m_settings.GroupMonitorSelecct));
    GrBxPosColorSelect->setTitle(text(m_settings.GroupPosColorSelect));
    RadioButtonAuto->setText(text(m_settings.RadioConnectAuto));
    RadioButtonUSBConnect->setText(text(m_settings.RadioConnectUSB));
    RadioButtonNetworkConnect->setText(text(m_settings.RadioConnectNetwork));
    for (QRadioButton *radio :
         {RadioButtonAuto, RadioButtonUSBConnect, RadioButtonNetworkConnect}) {
        radio->adjustSize();
    }
    GrBxConnectionSelect->setGeometry(64, 24, 353, 97);
    GrBxMonitorSelect->setGeometry(64, 140, 353, 97);
    ComboBoxMonitor->setGeometry(72, 40, 209, 20);
    GrBxPosColorSelect->setGeometry(64, 252, 353, 97);
    ComboBoxMark->setGeometry(72, 40, 209, 20);

    // Clearing first keeps a repeated SetUpSettings from adding the five colours again.
    ComboBoxMark->clear();
    for (const std::string *colour :
         {&m_settings.ComboColor1, &m_settings.ComboColor2, &m_settings.ComboColor3,
          &m_settings.ComboColor4, &m_settings.ComboColor5}) {
        ComboBoxMark->addItem(text(*colour));
    }
    ComboBoxMark->setCurrentIndex(values.MarkColourIndex);
    // Fitted after filling, because the size hint depends on the entries.
    fitComboBox(ComboBoxMark);

    ButtonUpdateList->setText(text(m_settings.ButtonReloadBoardList));
    LabelBoardConnect->setText(text(m_settings.LabelBoardConnect));
    LabelPortConnect->setText(text(m_settings.LabelPortConnect));
    LabelBoardList->setText(text(m_settings.LabelBoardList));
    for (QLabel *label : {LabelBoardConnect, LabelPortConnect, LabelBoardList}) {
        label->adjustSize();
    }

    // An empty address in the settings leaves both the edit and the working address as they were.
    if (!m_settings.BoardIP.empty()) {
        boardAddressEdit->setText(text(m_settings.BoardIP));
        values.BoardAddress = m_settings.BoardIP;
    }
    portEdit->setText(QString::number(m_settings.EditPortNum));
    values.BoardPort = m_settings.EditPortNum;
    // The stored number is cast as it is; a value that is not one of the three modes still checks
    // the Auto button through the default branch.
    values.ConnectMode = static_cast<capture::ConnectionMode>(m_settings.ConnectMethod);
    checkConnectRadio(values.ConnectMode);

    // Rebuilt before FillMonitorList, which reads its entries from the table.
    m_host.rebuildMonitorTable();
    FillMonitorList();
}

void SettingsDialog::FillMonitorList() {
    ComboBoxMonitor->clear();
    const std::array<std::string, 5> names{m_settings.ComboDisplay1, m_settings.ComboDisplay2,
                                           m_settings.ComboDisplay3, m_settings.ComboDisplay4,
                                           m_settings.ComboDisplay5};
    for (const std::string &entry : capture::monitorListEntries(m_host.monitorTable(), names)) {
        ComboBoxMonitor->addItem(text(entry));
    }
    ComboBoxMonitor->setCurrentIndex(m_host.workingValues().MonitorIndex);
    fitComboBox(ComboBoxMonitor);
}

void SettingsDialog::checkConnectRadio(capture::ConnectionMode connectMode) {
    switch (connectMode) {
    case capture::ConnectionMode::Usb:
        RadioButtonUSBConnect->setChecked(true);
        break;
    case capture::ConnectionMode::Network:
        RadioButtonNetworkConnect->setChecked(true);
        break;
    case capture::ConnectionMode::Automatic:
    default:
        RadioButtonAuto->setChecked(true);
        break;
    }
}

void SettingsDialog::FormShow() {
    const capture::WorkingValues &values = m_host.workingValues();
    ComboBoxMonitor->setCurrentIndex(values.MonitorIndex);
    ComboBoxMark->setCurrentIndex(values.MarkColourIndex);
    fitComboBox(ComboBoxMark);
    tabs->setCurrentIndex(0);
    // An empty working address keeps whatever text the edit already holds.
    if (!values.BoardAddress.empty()) {
        boardAddressEdit->setText(text(values.BoardAddress));
    }
    portEdit->setText(QString::number(values.BoardPort));
    checkConnectRadio(values.ConnectMode);
    // Reread from the file on every show; m_shownOptions is the baseline that storeOptions
    // compares against.
    m_shownOptions = loadProgramOptions(m_host.optionsFile());
    albumCheckBox->setChecked(m_shownOptions.keepCapturesInAlbum);
    showSavingOptions(m_shownOptions);
    showDesktopOptions(m_shownOptions);
    showTextOptions(m_shownOptions);
    m_host.raiseMainAndMarks();
    raise();
}

void SettingsDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Spontaneous shows, such as the window system restoring the window, do not reload, so edits
    // in progress survive.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void SettingsDialog::attachUpdateListClick(bool attach) {
    // Disconnecting first keeps at most one connection, so attaching twice never runs the click
    // twice.
    disconnect(m_updateListConnection);
    if (attach) {
        m_updateListConnection = connect(ButtonUpdateList, &QPushButton::clicked, this,
                                         [this] { ButtonUpdateListClick(); });
    }
}

void SettingsDialog::ButtonUpdateListClick() {
    capture::WorkingValues &values = m_host.workingValues();
    const std::time_t now = std::time(nullptr);
    // Returns silently while a search runs or when boardSearchAllowed refuses for the time since
    // the last board command.
    if (m_searchRunning || !capture::boardSearchAllowed(now, values.LastBoardCommandTime)) {
        return;
    }
    // The time is recorded before the search starts, so the next check counts from here.
    values.LastBoardCommandTime = now;
    attachUpdateListClick(false);
    ListBoxBoardList->clear();
    m_searchRunning = true;
    // An earlier worker must be joined before a new std::thread is assigned, because assigning to
    // a joinable std::thread calls std::terminate.
    if (m_searchThread.joinable()) {
        m_searchThread.join();
    }
    // The worker gets its own copies of the calls, the port and the not-found text, so it reads no
    // dialog members.
    const adapters::BoardSearchCalls calls = m_searchCalls;
    const int port = values.BoardPort;
    const std::string notFound = m_settings.MsgBoardNotFound;
    m_searchThread = std::thread([this, calls, port, notFound] {
        std::vector<std::string> entries = adapters::searchBoards(calls, port, notFound);
        // The entries are moved into a call queued to the dialog's thread, so the list is filled
        // on the GUI thread.
        QMetaObject::invokeMethod(
            this, [this, entries = std::move(entries)] { boardSearchFinished(entries); },
            Qt::QueuedConnection);
    });
}

void SettingsDialog::boardSearchFinished(const std::vector<std::string> &entries) {
    // The worker posted this call as its last step, so the join only waits for it to return.
    if (m_searchThread.joinable()) {
        m_searchThread.join();
    }
    ListBoxBoardList->clear();
    for (const std::string &entry : entries) {
        ListBoxBoardList->addItem(text(entry));
    }
    m_searchRunning = false;
    // The button is attached again only once the list is filled and the running flag cleared.
    attachUpdateListClick(true);
}

void SettingsDialog::ListBoxBoardListClick() {
    const QListWidgetItem *item = ListBoxBoardList->currentItem();
    if (item == nullptr) {
        return;
    }
    boardAddressEdit->clear();
    // The address is taken out of the clicked list entry by addressFromBoardListEntry.
    boardAddressEdit->setText(
        QString::fromStdString(capture::addressFromBoardListEntry(item->text().toStdString())));
}

void SettingsDialog::okButtonClick() {
    const std::string address = boardAddressEdit->text().toStdString();
    const std::string port = portEdit->text().toStdString();
    // Both fields are checked before anything is written; on a problem the dialog stays open and
    // the working values are unchanged.
    const capture::SettingsProblem problem = capture::checkConnectionFields(address, port);
    if (problem != capture::SettingsProblem::None) {
        // The host's keep-visible timer is stopped while the message is shown and started again
        // afterwards.
        m_host.stopKeepVisibleTimer();
        m_host.showMessage(problem == capture::SettingsProblem::Address
                               ? m_settings.MsgIPNotFine
                               : m_settings.MsgPortNotFine);
        m_host.startKeepVisibleTimer();
        return;
    }
    // When the shortcut cannot be had, the dialog also stays open; tryChosenShortcut has already
    // told the user why.
    if (!tryChosenShortcut())
        return;
    capture::WorkingValues &values = m_host.workingValues();
    values.MonitorIndex = ComboBoxMonitor->currentIndex();
    values.MarkColourIndex = ComboBoxMark->currentIndex();
    m_host.setMarkButtonGlyph(values.MarkColourIndex);
    // Each successful OK sets MarkPhase to true before calling ToggleMarks.
    values.MarkPhase = true;
    m_host.ToggleMarks();
    values.BoardAddress = address;
    values.BoardPort = capture::portFromField(port);
    // When no radio button is checked, the mode falls to Automatic.
    if (RadioButtonUSBConnect->isChecked()) {
        values.ConnectMode = capture::ConnectionMode::Usb;
    } else if (RadioButtonNetworkConnect->isChecked()) {
        values.ConnectMode = capture::ConnectionMode::Network;
    } else {
        values.ConnectMode = capture::ConnectionMode::Automatic;
    }
    // The dialog closes even when storing fails, once the failure message has been shown.
    storeOptions();
    close();
}

void SettingsDialog::storeOptions() {
    // Starts from the shown options, so fields that no tab edits keep the values read from the
    // file.
    ProgramOptions chosen = m_shownOptions;
    chosen.keepCapturesInAlbum = albumCheckBox->isChecked();
    takeSavingOptions(chosen);
    takeDesktopOptions(chosen);
    takeTextOptions(chosen);
    // Written only when changed: an untouched dialog makes no file.
    if (chosen == m_shownOptions)
        return;
    const std::filesystem::path file = m_host.optionsFile();
    // The error_code is true only when the write failed.
    if (const std::error_code error = storeProgramOptions(file, chosen)) {
        m_host.stopKeepVisibleTimer();
        m_host.showMessage(
            file.string() + ": " + error.message() +
            "\n\nThe album, saving, tray, shortcut and text settings are not saved.");
        m_host.startKeepVisibleTimer();
        return;
    }
    // The baseline is updated, so a second OK with nothing changed writes nothing.
    m_shownOptions = chosen;
}

void SettingsDialog::cancelButtonClick() {
    close();
}

void SettingsDialog::reject() {
    close();
}

void SettingsDialog::closeEvent(QCloseEvent *event) {
    // FormCloseQuery: every close only hides the dialog (it stays on top only
    // while it is shown) and ends a modal run.
    event->accept();
    // done hides the dialog and ends an exec() run; the result is Rejected for every close, even
    // after OK.
    done(QDialog::Rejected);
}

} // namespace r57::config
