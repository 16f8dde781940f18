/*
 * Builds the frameless, always-on-top main window and carries it from construction through
 * start-up to closing. The constructor loads the settings file, places the buttons and labels at
 * fixed pixel positions, wires the timer, album actions and session-end signal, and ends in
 * FormCreate, which applies the configured font, tooltips, remembered save folder, window position
 * and reference corner colour. The first showEvent runs FormShow a single time. The posted
 * start-up event is held until that first show, then runs StartupComplete a single time, which
 * drains the handlers queued by whenStartedUp. Messages and questions go through replaceable hooks
 * before falling back to message boxes.
 */
#include "main_window.h"

#include "config/ini_file_io.h"
#include "config/program_options.h"
#include "gui/config/settings_dialog.h"
#include "gui/image/image_window.h"
#include "gui/image/projector_marks.h"
#include "output/save_folder_store.h"
#include "platform/system/folders.h"
#include "platform/system/version.h"
#include "shell/artwork.h"
#include "shell/main_window_model.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QToolButton>

#include <chrono>
#include <ctime>
#include <utility>

namespace r57::shell {

namespace {

// QString::fromStdString decodes the bytes as UTF-8.
QString text(const std::string &s) {
    return QString::fromStdString(s);
}

// The window's font may be wider than the one the layout was made for; a
// label that would run into its neighbour is set smaller.
void fitLabel(QLabel *label, int maxWidth) {
    QFont font = label->font();
    // Steps down half a point at a time until the text fits or the size reaches 6 points. For
    // example, a 9-point label too wide at 9 and 8.5 stops at 8 after two steps. A font sized in
    // pixels reports -1 here and is left unchanged.
    while (QFontMetrics(font).horizontalAdvance(label->text()) > maxWidth &&
           font.pointSizeF() > 6.0) {
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    label->setFont(font);
    // The labels sit in no layout, so they keep their old size unless resized to the new font and
    // text.
    label->adjustSize();
}

// Makes a flat square button of `size` pixels with an `iconSize` icon, owned by `parent`. NoFocus
// keeps a click from taking keyboard focus. The style sheet gives only a light hover tint and a
// dark pressed tint.
QToolButton *makeButton(QWidget *parent, int size, int iconSize) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(size, size);
    button->setIconSize(QSize(iconSize, iconSize));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(
        QStringLiteral("QToolButton { border: none; border-radius: 4px; background: transparent; }"
                       "QToolButton:hover { background: rgba(255, 255, 255, 45); }"
                       "QToolButton:pressed { background: rgba(0, 0, 0, 70); }"));
    return button;
}

} // namespace

// Children and actions are parented to the window, so Qt deletes them with it.
MainWindow::~MainWindow() = default;

// With no system title bar, the window's own help, minimise and close buttons take its place.
MainWindow::MainWindow(config::IniSettings &settings, std::filesystem::path iniFile)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_settings(settings), m_iniFile(std::move(iniFile)) {
    // Stays false until the session manager asks for data, so a normal close still asks about an
    // unsaved image.
    m_values.ShutdownPending = false;
    setWindowTitle(QStringLiteral("DARO R-57 Software"));

    LabelVerTitle = new QLabel(this);
    LabelVerTitle->setText(text(platform::versionCaption()));

    // Must run before anything reads m_settings; FormCreate takes its font and tooltip texts from
    // it.
    config::LoadIniSettings(m_settings, m_iniFile);
    // Absolute now: the help button changes the working folder.
    std::error_code absoluteError;
    // The error_code overload of absolute does not throw; on failure it yields an empty path.
    m_optionsFile = config::optionsFileFor(std::filesystem::absolute(m_iniFile, absoluteError));

    // All the positions below are absolute pixels inside this fixed size.
    setFixedSize(MainWindowWidth, MainWindowHeight);
    // The four main buttons are 40 pixels wide and stand 54 apart (x 4, 58, 112, 166). The three
    // 16-pixel title buttons stand 18 apart (x 157, 175, 193).
    scanButton = makeButton(this, 40, 32);
    marksButton = makeButton(this, 40, 32);
    feedButton = makeButton(this, 40, 32);
    settingsButton = makeButton(this, 40, 32);
    helpButton = makeButton(this, 16, 16);
    minimiseButton = makeButton(this, 16, 16);
    closeButton = makeButton(this, 16, 16);
    scanButton->move(4, 23);
    marksButton->move(58, 23);
    feedButton->move(112, 23);
    settingsButton->move(166, 23);
    helpButton->move(157, 3);
    minimiseButton->move(175, 3);
    closeButton->move(193, 3);
    // The scan, feed and mark icons are set later, in FormShow.
    settingsButton->setIcon(settingsGlyph());
    helpButton->setIcon(helpGlyph());
    minimiseButton->setIcon(minimiseGlyph());
    closeButton->setIcon(closeGlyph());

    LabelTitle = new QLabel(QStringLiteral("DARO R-57 Software"), this);
    LabelDevice = new QLabel(this);
    LabelTitle->move(5, 5);
    LabelVerTitle->move(129, 5);
    LabelDevice->move(5, 67);
    // Styled one by one: a style sheet on the window would pass on to the
    // message boxes it owns.
    for (QLabel *label : {LabelTitle, LabelVerTitle, LabelDevice}) {
        // Routes the labels' events through this window's eventFilter first.
        label->installEventFilter(this);
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    }

    scanButton->setVisible(true);
    feedButton->setVisible(true);
    settingsButton->setVisible(true);
    // Hidden until placeMainButtons shows all four main buttons.
    marksButton->setVisible(false);
    m_values.MarkPhase = true;
    // With no primary screen the size stays 0 by 0, and mainWindowPosition receives zeros.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        m_screenWidth = screen->geometry().width();
        m_screenHeight = screen->geometry().height();
    }

    // Ticks once a second, but only after StartupComplete starts the timer.
    m_keepVisibleTimer.setInterval(1000);
    connect(&m_keepVisibleTimer, &QTimer::timeout, this, [this] { KeepVisibleCheck(); });
    // Help and minimise stay connected for good. The other five buttons are connected and
    // disconnected by EnableMainButtons.
    connect(helpButton, &QToolButton::clicked, this, [this] { helpButtonClick(); });
    connect(minimiseButton, &QToolButton::clicked, this, [this] { minimiseButtonClick(); });
    // Added to the window, so Ctrl+L works without the menu. Both album handlers are optional, and
    // a trigger does nothing while they are unset.
    showAlbumAction = new QAction(tr("Show album"), this);
    showAlbumAction->setShortcut(Qt::CTRL | Qt::Key_L);
    connect(showAlbumAction, &QAction::triggered, this, [this] {
        if (m_showAlbum)
            m_showAlbum();
    });
    addAction(showAlbumAction);
    // Has no shortcut; it is reached only from the context menu.
    newAlbumAction = new QAction(tr("New album…"), this);
    connect(newAlbumAction, &QAction::triggered, this, [this] {
        if (m_newAlbum)
            m_newAlbum();
    });
    EnableMainButtons(true);
#ifndef QT_NO_SESSIONMANAGER
    // The end of the user's session: close without the unsaved-image question.
    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager &) { m_values.ShutdownPending = true; });
#endif

    // Runs last because it sets fonts and tooltips on the widgets made above.
    FormCreate();
}

void MainWindow::FormCreate() {
    QFont font(text(m_settings.Mode_Font));
    // A size of zero or less keeps the family's default size.
    if (m_settings.Mode_Font_Size > 0) {
        font.setPointSize(m_settings.Mode_Font_Size);
    }
    setFont(font);
    QFont titleFont = font;
    titleFont.setBold(true);
    LabelTitle->setFont(titleFont);
    // The device label keeps its own size but takes the configured family. m_deviceFont keeps this
    // unshrunk font so ShowDeviceLabel can fit again from it.
    QFont deviceFont = LabelDevice->font();
    deviceFont.setFamily(font.family());
    LabelDevice->setFont(deviceFont);
    m_deviceFont = deviceFont;
    // Each width is the gap to the next item. The title runs from x 5 to the version at 129, less
    // 3 pixels (121). The version runs to the help button at 157, less 2 (26). The device label
    // spans the window less 8.
    fitLabel(LabelTitle, 129 - 5 - 3);
    fitLabel(LabelVerTitle, 157 - 129 - 2);
    fitLabel(LabelDevice, MainWindowWidth - 5 - 3);

    feedButton->setToolTip(text(m_settings.SpBtFeedHint));
    settingsButton->setToolTip(text(m_settings.SpBtSetting));
    helpButton->setToolTip(text(m_settings.SpBtHelpHint));
    minimiseButton->setToolTip(text(m_settings.SpBtMinimumHint));
    closeButton->setToolTip(text(m_settings.SpBtCloseHint));
    marksButton->setToolTip(text(m_settings.HintMark));

    // The save dialog's last folder, when one was remembered and still exists.
    m_saveDialog.folder =
        output::LoadSaveFolder(saveStateFile()).value_or(platform::documentsFolder());
    // The file type is not remembered; every run starts at JPEG.
    m_saveDialog.type = output::FileTypeCode::Jpeg;

    m_values.MarkClicksEnabled = true;
    const WindowPosition position = mainWindowPosition(m_screenWidth, m_screenHeight);
    move(position.left, position.top);
    // Drawn at ratio 1 only to read its top-left pixel. KeepVisibleCheck compares that colour with
    // what the screen actually shows there.
    const QImage background = drawBackground(1.0);
    const QRgb corner = background.pixel(0, 0);
    m_values.CornerColour = image::Rgb{static_cast<std::uint8_t>(qRed(corner)),
                                       static_cast<std::uint8_t>(qGreen(corner)),
                                       static_cast<std::uint8_t>(qBlue(corner))};
    // Seconds since the epoch, stamped at creation.
    m_values.LastBoardCommandTime = std::time(nullptr);
}

void MainWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // showEvent also runs on every later show, such as a restore from minimised, but FormShow runs
    // only once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void MainWindow::FormShow() {
    scanButton->setToolTip(text(m_settings.SpBtColorScanHint));
    scanButton->setIcon(scanGlyph(1));
    feedButton->setIcon(feedGlyph(0));
    // Built before the keep-visible timer reads the monitor table.
    rebuildMonitorTable();
    setMarkButtonGlyph(m_values.MarkColourIndex);
    // Shows the marks at first show, unless they are already shown.
    if (!m_values.MarksShown) {
        ToggleMarks();
    }
    raise();
    if (m_startupPending) {
        m_startupPending = false;
        // The held event is posted again rather than run directly, so StartupComplete runs from
        // the event loop after the show has finished.
        postStartupComplete();
    }
}

bool MainWindow::event(QEvent *event) {
    // Always consumed here. A second start-up event after m_startupDone is swallowed.
    if (event->type() == static_cast<QEvent::Type>(StartupCompleteEvent)) {
        if (!m_shown) {
            m_startupPending = true; // handled once the window was first shown
        } else if (!m_startupDone) {
            m_startupDone = true;
            StartupComplete();
        }
        return true;
    }
    return QWidget::event(event);
}

void MainWindow::StartupComplete() {
    // Two spaces stand in for the model text.
    m_values.ModelText = "  ";
    ShowDeviceLabel(m_settings.LabelR45 + " " + m_values.ModelText);
    if (m_peers.settings != nullptr) {
        m_peers.settings->SetUpSettings();
    }
    // Lets already-queued events run before the window is shown and the timer starts.
    QCoreApplication::processEvents();
    show();
    EnableMainButtons(true);
    m_keepVisibleTimer.start();
    // std::exchange empties the list before the handlers run. A handler that calls whenStartedUp
    // then runs at once, since m_startupDone is true, and no handler runs twice.
    for (const std::function<void()> &handler : std::exchange(m_startedUpHandlers, {}))
        handler();
}

void MainWindow::whenStartedUp(std::function<void()> handler) {
    // Handlers queued before start-up run in the order they were added.
    if (m_startupDone)
        handler();
    else
        m_startedUpHandlers.push_back(std::move(handler));
}

void MainWindow::postStartupComplete() {
    // Posted, not sent, so event() handles it on a later pass of the event loop.
    QCoreApplication::postEvent(this, new QEvent(static_cast<QEvent::Type>(StartupCompleteEvent)));
}

void MainWindow::ShowDeviceLabel(const std::string &caption) {
    // Fitted from the full size again: a shorter model may fit at it.
    LabelDevice->setFont(m_deviceFont);
    LabelDevice->setText(text(caption));
    fitLabel(LabelDevice, MainWindowWidth - 5 - 3);
}

void MainWindow::closeButtonClick() {
    // The values are written before close() asks about the image, so they stay saved even if the
    // user then keeps the window open.
    const config::IniWriteResult written =
        config::SaveConnectionSettings(m_iniFile, static_cast<int>(m_values.ConnectMode),
                                       m_values.BoardAddress, m_values.BoardPort);
    if (!written.ok) {
        // Refusing to close would trap a user whose file cannot be written;
        // only the three values are lost, and the unsaved-image question
        // still guards the image.
        showMessage(written.message +
                    "\n\nThe connection method, board address and port are not saved.");
    }
    close();
}

bool MainWindow::FormCloseQuery() {
    // Asks only if the session is not ending and an image window is visible with an unsaved image.
    // Answering No leaves the timer running.
    if (!m_values.ShutdownPending && m_peers.image != nullptr && m_peers.image->isVisible() &&
        m_peers.image->imageUnsaved()) {
        if (!askYesNo(m_settings.MsgFileNotSaveApp)) {
            return false;
        }
    }
    m_keepVisibleTimer.stop();
    return true;
}

void MainWindow::closeEvent(QCloseEvent *event) {
    if (!FormCloseQuery()) {
        // An ignored event keeps the window open, and the closed handler does not run.
        event->ignore();
        return;
    }
    event->accept();
    if (m_closedHandler) {
        m_closedHandler();
    }
}

void MainWindow::placeMainButtons() {
    // Uses the same positions as the constructor, and also shows the marks button that started
    // hidden.
    scanButton->move(4, 23);
    marksButton->move(58, 23);
    feedButton->move(112, 23);
    settingsButton->move(166, 23);
    for (QToolButton *button : {scanButton, marksButton, feedButton, settingsButton}) {
        button->setVisible(true);
    }
}

void MainWindow::setMarkButtonGlyph(int colourIndex) {
    marksButton->setIcon(markGlyph(colourIndex));
}

QWidget *MainWindow::messageOwner() {
    // Over the dialog that asked, when one is open; the main window is too
    // close to the screen's edge to centre a box on.
    QWidget *modal = QApplication::activeModalWidget();
    return modal != nullptr ? modal : this;
}

void MainWindow::showMessage(const std::string &message) {
    // The watcher always sees the message. A sink replaces the box; otherwise the box blocks until
    // OK.
    if (m_messageWatcher)
        m_messageWatcher(message);
    if (m_messageSink) {
        m_messageSink(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, text(m_settings.MsgConfirmation), text(message),
                    QMessageBox::Ok, messageOwner());
    // Without this flag the box could open behind the stays-on-top main window.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool MainWindow::askYesNo(const std::string &question) {
    if (m_askYesNo) {
        return m_askYesNo(question);
    }
    QMessageBox box(QMessageBox::Question, text(m_settings.MsgConfirmation), text(question),
                    QMessageBox::Yes | QMessageBox::No, messageOwner());
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Any result other than Yes counts as false.
    return box.exec() == QMessageBox::Yes;
}

} // namespace r57::shell
