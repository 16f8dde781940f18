/*
 * Builds and drives the image window: a menu bar, a row of tool buttons above the board view, and
 * a status line with a progress bar. Each menu action, button and board-view signal calls one
 * handler. The album actions call host callbacks that setHost installs and that may be empty.
 * Window events become triggers for m_layout, and applyLayout applies the result while
 * m_applyingLayout keeps those changes from counting as the user's. Pointer, key and leave events
 * feed m_adjuster, whose results go to applyAdjustment.
 */
#include "image_window.h"

#include "gui/image/full_screen_view.h"
#include "gui/image/image_window_detail.h"
#include "gui/image/image_window_glyphs.h"
#include "gui/image/layered_view.h"
#include "gui/output/print_controller.h"
#include "gui/output/save_controller.h"
#include "gui/screen/enumerate_monitors.h"
#include "gui/share/clipboard_offer.h"
#include "image/window_model/projection_handles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace r57::image {

namespace {

// A user's move or resize counts as ended when no further one follows
// within this time (X11 reports no end of the drag to the client).
constexpr int kMoveResizeEndMs = 250;

// Each button is square and flat until hovered, and takes no keyboard focus, so arrow keys reach
// the window's own key handler.
QToolButton *makeButton(QWidget *parent, const QIcon &icon, const std::string &hint) {
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(kButtonSize, kButtonSize);
    button->setIconSize(QSize(26, 26));
    button->setIcon(icon);
    button->setToolTip(text(hint));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Ctrl+Shift+Z and the platform's own redo keys (Ctrl+Y where it uses them).
// A sequence given twice makes Qt call the shortcut ambiguous and drop it.
QList<QKeySequence> redoShortcuts() {
    // Where the platform's Redo binding is Ctrl+Shift+Z alone, the list keeps one entry. Where
    // Ctrl+Y is bound too, it has two.
    QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    for (const QKeySequence &key : QKeySequence::keyBindings(QKeySequence::Redo)) {
        if (!keys.contains(key))
            keys.append(key);
    }
    return keys;
}

} // namespace

ImageWindow::ImageWindow(const config::IniSettings &settings)
    : QWidget(nullptr, Qt::Window), m_settings(settings) {
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The File menu and its first three actions start without text; FormCreate sets them from the
    // settings.
    menus = new QMenuBar(this);
    outer->setMenuBar(menus);
    fileMenu = menus->addMenu(QString());
    overwriteAction = fileMenu->addAction(QString(), this, [this] { overwriteActionClick(); });
    saveAction = fileMenu->addAction(QString(), this, [this] { saveActionClick(); });
    fileMenu->addSeparator();
    printAction = fileMenu->addAction(QString(), this, [this] { printActionClick(); });
    sendMailAction =
        fileMenu->addAction(tr("Send by &e-mail…"), this, [this] { sendByMailActionClick(); });
    openWithAction = fileMenu->addAction(tr("&Open with the default viewer"), this,
                                         [this] { openWithActionClick(); });
    fileMenu->addSeparator();
    undoAction = fileMenu->addAction(tr("Undo adjustment"), this, [this] { undoAdjustment(); });
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = fileMenu->addAction(tr("Redo adjustment"), this, [this] { redoAdjustment(); });
    redoAction->setShortcuts(redoShortcuts());
    ResetArea =
        fileMenu->addAction(tr("Reset to detected area"), this, [this] { resetToDetectedArea(); });
    editMenu = menus->addMenu(tr("&Edit"));
    copyAction = editMenu->addAction(tr("&Copy"), this, [this] { copyActionClick(); });
    copyAction->setShortcut(QKeySequence::Copy);
    albumMenu = menus->addMenu(tr("Album"));
    // FormCreate disables the album actions, and setHost enables each one only when its callback
    // is set. The lambdas test the callback again anyway.
    showAlbumAction = albumMenu->addAction(tr("Show album"), this, [this] {
        if (m_host.showAlbum)
            m_host.showAlbum();
    });
    showAlbumAction->setShortcut(Qt::CTRL | Qt::Key_L);
    newAlbumAction = albumMenu->addAction(tr("New album…"), this, [this] {
        if (m_host.newAlbum)
            m_host.newAlbum();
    });

    buttonPanel = new QWidget(this);
    outer->addWidget(buttonPanel, 1);

    saveButton = makeButton(buttonPanel, saveGlyph(), m_settings.HintSave);
    aspectButton = makeButton(buttonPanel, aspectGlyph(), m_settings.HintAspect);
    fullScreenButton = makeButton(buttonPanel, fullScreenGlyph(), m_settings.HintActualSize);
    printButton = makeButton(buttonPanel, printGlyph(), m_settings.HintPrint);
    copyButton = makeButton(buttonPanel, copyGlyph(), tr("Copy the image (Ctrl+C)").toStdString());
    dragButton = makeButton(
        buttonPanel, dragGlyph(),
        tr("Drag the image into another program (or Ctrl+drag on the image)").toStdString());
    dragButton->setCursor(Qt::OpenHandCursor);
    connect(saveButton, &QToolButton::clicked, this, [this] { saveButtonClick(); });
    connect(aspectButton, &QToolButton::clicked, this, [this] { aspectButtonClick(); });
    connect(fullScreenButton, &QToolButton::clicked, this, [this] { fullScreenButtonClick(); });
    connect(printButton, &QToolButton::clicked, this, [this] { printButtonClick(); });
    connect(copyButton, &QToolButton::clicked, this, [this] { copyActionClick(); });
    m_clipboard = new share::ClipboardOffer(this);

    boardView = new LayeredView(buttonPanel);
    boardView->setBorderShown(true);
    boardView->setMouseTracking(true);
    boardView->move(kDisplayLeft, kDisplayTop);
    // The board view's image coordinates go to the handlers unchanged. The layer is kept for a
    // press and dropped for a release.
    connect(
        boardView, &LayeredView::imageMousePressed, this,
        [this](int layer, Qt::MouseButton b, int x, int y) { boardViewMouseDown(layer, b, x, y); });
    connect(boardView, &LayeredView::imageMouseMoved, this,
            [this](Qt::MouseButtons, int x, int y) { boardViewMouseMove(x, y); });
    connect(boardView, &LayeredView::imageMouseReleased, this,
            [this](int, Qt::MouseButton b, int x, int y) { boardViewMouseUp(b, x, y); });
    // Leaving the board view ends the current adjustment, just as a pointer move over the panel
    // outside it does.
    connect(boardView, &LayeredView::mouseLeft, this,
            [this] { applyAdjustment(m_adjuster.leave()); });

    auto *bottom = new QHBoxLayout;
    bottom->setContentsMargins(4, 0, 4, 2);
    StatusLine = new QLabel(this);
    StatusLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusProgress = new QProgressBar(this);
    statusProgress->setRange(0, kProgressMax);
    statusProgress->setTextVisible(false);
    statusProgress->setMaximumHeight(14);
    // Shown only while work runs; its place stays so the line does not jump.
    QSizePolicy keepPlace = statusProgress->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    statusProgress->setSizePolicy(keepPlace);
    statusProgress->hide();
    bottom->addWidget(StatusLine, 3);
    bottom->addWidget(statusProgress, 1);
    outer->addLayout(bottom);

    // The save controller shares m_saveState, which FormCreate resets for a new image, and is
    // wired as soon as it exists.
    m_save = std::make_unique<output::SaveController>(m_settings, m_saveState, this, nullptr);
    wireSaveController();
    m_print = std::make_unique<output::PrintController>(m_settings, this);

    // Each user move or resize restarts this timer. Only when none follows within kMoveResizeEndMs
    // does the layout get MoveResizeEnd, so a drag is laid out once, at its end.
    m_moveResizeEnd = new QTimer(this);
    m_moveResizeEnd->setSingleShot(true);
    m_moveResizeEnd->setInterval(kMoveResizeEndMs);
    connect(m_moveResizeEnd, &QTimer::timeout, this,
            [this] { applyLayout(m_layout.notify(WindowTrigger::MoveResizeEnd, windowState())); });

    // The panel is watched for pointer moves outside the display and the board view for drags,
    // both in eventFilter.
    buttonPanel->installEventFilter(this);
    // A press there may become a drag of the image (dragGesture).
    dragButton->installEventFilter(this);
    boardView->installEventFilter(this);
    // Runs last, once every widget and action whose text, font or state it sets exists.
    FormCreate();
}

// Any callback may be empty. The album actions are enabled only for the callbacks that are set.
void ImageWindow::setHost(ImageWindowHost host) {
    m_host = std::move(host);
    showAlbumAction->setEnabled(static_cast<bool>(m_host.showAlbum));
    newAlbumAction->setEnabled(static_cast<bool>(m_host.newAlbum));
}

// Sets the shared flag false so work that holds it can tell the window is gone. It then blocks
// until every task in the global thread pool has finished, not only this window's tasks.
ImageWindow::~ImageWindow() {
    *m_alive = false;
    QThreadPool::globalInstance()->waitForDone();
}

// Resets per-image state and applies the font and texts from the settings. The aspect button stays
// hidden until PrepareImageWindow knows whether the image allows the change.
void ImageWindow::FormCreate() {
    m_monitorTable = {};
    m_saveState.startNewImage();
    QFont font(text(m_settings.Mode_Font));
    // A size of 0 or less keeps the font's default point size.
    if (m_settings.Mode_Font_Size > 0)
        font.setPointSize(m_settings.Mode_Font_Size);
    setFont(font);
    setWindowTitle(text(m_settings.FrameDisplay));
    fileMenu->setTitle(text(m_settings.MenuFile));
    overwriteAction->setText(text(m_settings.SubMenuOverWrite));
    saveAction->setText(text(m_settings.SubMenuSave));
    printAction->setText(text(m_settings.SubMenuPrint));
    aspectButton->hide();
    placeButtons(imageWindowButtonRow(false));
    resize(800, 600);
    showAlbumAction->setEnabled(false);
    newAlbumAction->setEnabled(false);
    updateActions();
}

int ImageWindow::EnumerateMonitors() {
    return image::EnumerateMonitors(m_monitorTable);
}

ImageWindowInputs ImageWindow::inputs() const {
    return m_host.inputs ? m_host.inputs() : ImageWindowInputs{};
}

// Without a host callback, a modal box is opened. It is parented to this window only while the
// window is visible.
bool ImageWindow::askYesNo(const std::string &question) {
    if (m_host.askYesNo)
        return m_host.askYesNo(question);
    QMessageBox box(QMessageBox::Question, text(m_settings.MsgConfirmation), text(question),
                    QMessageBox::Yes | QMessageBox::No, isVisible() ? this : nullptr);
    return box.exec() == QMessageBox::Yes;
}

void ImageWindow::showMessage(const std::string &message) {
    if (m_host.showMessage) {
        m_host.showMessage(message);
        return;
    }
    QMessageBox box(QMessageBox::Information, text(m_settings.MsgConfirmation), text(message),
                    QMessageBox::Ok, isVisible() ? this : nullptr);
    box.exec();
}

// Called once an image is loaded. It shows the buttons, lays them out according to whether an
// aspect change is offered, and gives the base image to the board view; with no base image the
// view is only refreshed.
void ImageWindow::PrepareImageWindow() {
    aspectButton->show();
    fullScreenButton->show();
    const ButtonRow row = imageWindowButtonRow(m_model.AspectChangeAvailable());
    aspectButton->setVisible(row.aspectShown);
    placeButtons(row);
    if (const Raster *base = m_model.baseImage())
        boardView->setBaseImage(*base);
    boardView->refresh();
    if (isHidden())
        show();
}

void ImageWindow::placeButtons(const ButtonRow &row) {
    saveButton->move(row.save, kButtonTop);
    if (row.aspectShown)
        aspectButton->move(row.aspect, kButtonTop);
    fullScreenButton->move(row.fullScreen, kButtonTop);
    printButton->move(row.print, kButtonTop);
    copyButton->move(row.copy, kButtonTop);
    dragButton->move(row.drag, kButtonTop);
}

// Monitors are passed as left, top, right, bottom. A 1920 by 1080 screen at (1920, 0) becomes
// {1920, 0, 3840, 1080}. The origin is chosen from the main window's position.
void ImageWindow::PlaceImageWindow() {
    std::vector<Rect> monitors;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        monitors.push_back({g.left(), g.top(), g.left() + g.width(), g.top() + g.height()});
    }
    const QPoint mainPos = inputs().mainWindowPosition;
    const Point origin = monitorOrigin(monitors, {mainPos.x(), mainPos.y()});
    const WindowPlacement placement =
        m_layout.place(screenSize(), origin, m_model.aspectRatio(), m_model.AspectSqueezed());
    // The flag stays set across the resize and the move, so resizeEvent and moveEvent do not start
    // the move-end timer for this placement.
    m_applyingLayout = true;
    boardView->setGeometry(kDisplayLeft, kDisplayTop, placement.display.width,
                           placement.display.height);
    resize(placement.window.width, placement.window.height);
    move(placement.position.x, placement.position.y);
    m_applyingLayout = false;
    m_layout.formShow(placement.window);
}

WindowState ImageWindow::windowState() const {
    WindowState state;
    state.window = {width(), height()};
    state.client = {buttonPanel->width(), buttonPanel->height()};
    state.maximised = isMaximized();
    state.visible = isVisible();
    return state;
}

// A result that did not run changes nothing. Otherwise the display gets its new rectangle, and the
// window is resized only while not maximised.
void ImageWindow::applyLayout(const LayoutResult &result) {
    if (!result.ran)
        return;
    m_applyingLayout = true;
    boardView->setGeometry(result.display.left, result.display.top, result.display.width(),
                           result.display.height());
    if (result.resizeTo && !isMaximized())
        resize(result.resizeTo->width, result.resizeTo->height);
    m_applyingLayout = false;
    boardView->refresh();
}

void ImageWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    FormShow();
}

void ImageWindow::FormShow() {
    // Runs on every show. The board view's background takes the window colour, so the margin
    // around the image matches the window.
    boardView->setBackground(palette().color(QPalette::Window));
    m_layout.formShow({width(), height()});
}

void ImageWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Only a change of window state is handled, and only while the window is visible.
    if (event->type() != QEvent::WindowStateChange || !isVisible())
        return;
    // The new size arrives after the state; lay out once it has.
    const WindowTrigger trigger =
        isMaximized() ? WindowTrigger::Maximised : WindowTrigger::Restored;
    // Deferred to the event loop. A pending move-end timeout is stopped so that it does not lay
    // out a second time for this change.
    QTimer::singleShot(0, this, [this, trigger] {
        m_moveResizeEnd->stop();
        applyLayout(m_layout.notify(trigger, windowState()));
    });
}

void ImageWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // Maximised windows and changes made by applyLayout or PlaceImageWindow are left out. Every
    // step of a user's drag restarts the timer.
    if (!m_applyingLayout && isVisible() && !isMaximized())
        m_moveResizeEnd->start();
}

void ImageWindow::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (!m_applyingLayout && isVisible() && !isMaximized())
        m_moveResizeEnd->start();
}

bool ImageWindow::eventFilter(QObject *watched, QEvent *event) {
    // dragGesture is told whether the event came from the image or from the drag button. When it
    // consumes the event, no other handling runs.
    if ((watched == dragButton || watched == boardView) && dragGesture(watched == boardView, event))
        return true;
    // The pointer over the window outside the display ends every press.
    if (watched == buttonPanel && event->type() == QEvent::MouseMove)
        applyAdjustment(m_adjuster.leave());
    return QWidget::eventFilter(watched, event);
}

void ImageWindow::keyPressEvent(QKeyEvent *event) {
    // Shift moves ten times as far: Left nudges x by -1, and Shift+Left by -10.
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 10 : 1;
    int dx = 0;
    int dy = 0;
    switch (event->key()) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        // Keys other than the arrows are passed to QWidget's default handling.
        QWidget::keyPressEvent(event);
        return;
    }
    applyAdjustment(m_adjuster.nudge(dx, dy));
}

void ImageWindow::closeEvent(QCloseEvent *event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Closing goes ahead at once during shutdown or while the window is hidden. It is refused while an
// override cursor is set, and, when a loaded image is unsaved, unless the user answers yes. Images
// are released only when the close goes ahead.
bool ImageWindow::FormCloseQuery() {
    if (inputs().ShutdownPending)
        return true;
    if (!isVisible())
        return true;
    if (QApplication::overrideCursor())
        return false;
    if (m_model.loaded() && imageUnsaved() && !askYesNo(m_settings.MsgFileNotSave))
        return false;
    ReleaseAllImages();
    return true;
}

} // namespace r57::image
