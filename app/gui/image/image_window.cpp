#include "image_window.h"

#include "capture/settings_rules.h"
#include "gui/image/full_screen_view.h"
#include "gui/image/image_window_glyphs.h"
#include "gui/image/layered_view.h"
#include "gui/output/print_controller.h"
#include "gui/output/save_controller.h"
#include "gui/screen/enumerate_monitors.h"
#include "image/composition/compose_layers.h"
#include "image/window_model/projection_handles.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace r57::image {

namespace {

QString text(const std::string &s) {
    return QString::fromStdString(s);
}

const char *const kBoardFileName = "GBImage.png";
constexpr int kProgressMax = 10;
// A user's move or resize counts as ended when no further one follows
// within this time (X11 reports no end of the drag to the client).
constexpr int kMoveResizeEndMs = 250;
constexpr Rgb kHandleColour{255, 255, 128};
constexpr Rgb kHandleOutline{0, 0, 0};
// Wide enough to stay a dark line when the display shrinks the board by half.
constexpr int kHandleOutlineWidth = 4;
constexpr Rgb kWhite{255, 255, 255};

// A pale square in a dark frame: one of the two stands out on any slide.
Raster handlePicture() {
    Raster handle(kHandleSize, kHandleSize, kHandleOutline);
    for (int y = kHandleOutlineWidth; y < kHandleSize - kHandleOutlineWidth; ++y)
        for (int x = kHandleOutlineWidth; x < kHandleSize - kHandleOutlineWidth; ++x)
            handle.setPixel(x, y, kHandleColour);
    return handle;
}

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

MouseButton toButton(Qt::MouseButton button) {
    if (button == Qt::LeftButton)
        return MouseButton::Left;
    if (button == Qt::RightButton)
        return MouseButton::Right;
    return MouseButton::Other;
}

Qt::CursorShape toShape(Cursor cursor) {
    switch (cursor) {
    case Cursor::SizeNWSE:
        return Qt::SizeFDiagCursor;
    case Cursor::SizeNS:
        return Qt::SizeVerCursor;
    case Cursor::SizeNESW:
        return Qt::SizeBDiagCursor;
    case Cursor::SizeWE:
        return Qt::SizeHorCursor;
    case Cursor::Default:
        break;
    }
    return Qt::ArrowCursor;
}

QPoint toQPoint(Point p) {
    return {p.x, p.y};
}

// Ctrl+Shift+Z and the platform's own redo keys (Ctrl+Y where it uses them).
// A sequence given twice makes Qt call the shortcut ambiguous and drop it.
QList<QKeySequence> redoShortcuts() {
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

    menus = new QMenuBar(this);
    outer->setMenuBar(menus);
    fileMenu = menus->addMenu(QString());
    overwriteAction = fileMenu->addAction(QString(), this, [this] { overwriteActionClick(); });
    saveAction = fileMenu->addAction(QString(), this, [this] { saveActionClick(); });
    fileMenu->addSeparator();
    printAction = fileMenu->addAction(QString(), this, [this] { printActionClick(); });
    fileMenu->addSeparator();
    undoAction = fileMenu->addAction(tr("Undo adjustment"), this, [this] { undoAdjustment(); });
    undoAction->setShortcut(QKeySequence::Undo);
    redoAction = fileMenu->addAction(tr("Redo adjustment"), this, [this] { redoAdjustment(); });
    redoAction->setShortcuts(redoShortcuts());
    ResetArea =
        fileMenu->addAction(tr("Reset to detected area"), this, [this] { resetToDetectedArea(); });

    buttonPanel = new QWidget(this);
    outer->addWidget(buttonPanel, 1);

    saveButton = makeButton(buttonPanel, saveGlyph(), m_settings.HintSave);
    aspectButton = makeButton(buttonPanel, aspectGlyph(), m_settings.HintAspect);
    fullScreenButton = makeButton(buttonPanel, fullScreenGlyph(), m_settings.HintActualSize);
    printButton = makeButton(buttonPanel, printGlyph(), m_settings.HintPrint);
    connect(saveButton, &QToolButton::clicked, this, [this] { saveButtonClick(); });
    connect(aspectButton, &QToolButton::clicked, this, [this] { aspectButtonClick(); });
    connect(fullScreenButton, &QToolButton::clicked, this, [this] { fullScreenButtonClick(); });
    connect(printButton, &QToolButton::clicked, this, [this] { printButtonClick(); });

    boardView = new LayeredView(buttonPanel);
    boardView->setBorderShown(true);
    boardView->setMouseTracking(true);
    boardView->move(kDisplayLeft, kDisplayTop);
    connect(
        boardView, &LayeredView::imageMousePressed, this,
        [this](int layer, Qt::MouseButton b, int x, int y) { boardViewMouseDown(layer, b, x, y); });
    connect(boardView, &LayeredView::imageMouseMoved, this,
            [this](Qt::MouseButtons, int x, int y) { boardViewMouseMove(x, y); });
    connect(boardView, &LayeredView::imageMouseReleased, this,
            [this](int, Qt::MouseButton b, int x, int y) { boardViewMouseUp(b, x, y); });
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

    m_save = std::make_unique<output::SaveController>(m_settings, m_saveState, this, nullptr);
    wireSaveController();
    m_print = std::make_unique<output::PrintController>(m_settings, this);

    m_moveResizeEnd = new QTimer(this);
    m_moveResizeEnd->setSingleShot(true);
    m_moveResizeEnd->setInterval(kMoveResizeEndMs);
    connect(m_moveResizeEnd, &QTimer::timeout, this,
            [this] { applyLayout(m_layout.notify(WindowTrigger::MoveResizeEnd, windowState())); });

    buttonPanel->installEventFilter(this);
    FormCreate();
}

void ImageWindow::setOutput(output::SaveProgressDialog *progress,
                            const std::filesystem::path &stateFile) {
    m_save = std::make_unique<output::SaveController>(m_settings, m_saveState, this, progress);
    m_save->setStateFile(stateFile);
    m_save->setEnableMainButtons([this](bool enable) {
        if (m_host.enableMainButtons)
            m_host.enableMainButtons(enable);
    });
    wireSaveController();
}

void ImageWindow::wireSaveController() {
    m_save->setSavedHandler([this](const std::filesystem::path &file) { imageSaved(file); });
}

void ImageWindow::imageSaved(const std::filesystem::path &file) {
    m_savedLook = currentLook();
    StatusLine->setText(tr("Saved to %1").arg(QString::fromStdString(file.string())));
}

ImageWindow::SavedLook ImageWindow::currentLook() const {
    SavedLook look;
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

bool ImageWindow::mayReplaceImage() {
    return !isVisible() || !m_model.loaded() || !imageUnsaved() ||
           askYesNo(m_settings.MsgFileNotSave);
}

bool ImageWindow::imageUnsaved() const {
    return m_saveState.SavedFileName.empty() || !(m_savedLook == currentLook());
}

ImageWindow::~ImageWindow() {
    *m_alive = false;
    QThreadPool::globalInstance()->waitForDone();
}

void ImageWindow::FormCreate() {
    m_monitorTable = {};
    m_saveState.startNewImage();
    QFont font(text(m_settings.Mode_Font));
    if (m_settings.Mode_Font_Size > 0)
        font.setPointSize(m_settings.Mode_Font_Size);
    setFont(font);
    setWindowTitle(text(m_settings.FrameDisplay));
    fileMenu->setTitle(text(m_settings.MenuFile));
    overwriteAction->setText(text(m_settings.SubMenuOverWrite));
    saveAction->setText(text(m_settings.SubMenuSave));
    printAction->setText(text(m_settings.SubMenuPrint));
    const ButtonRow row = imageWindowButtonRow(false);
    saveButton->move(row.save, kButtonTop);
    aspectButton->hide();
    fullScreenButton->move(row.fullScreen, kButtonTop);
    printButton->move(row.print, kButtonTop);
    resize(800, 600);
    updateActions();
}

int ImageWindow::EnumerateMonitors() {
    return image::EnumerateMonitors(m_monitorTable);
}

ImageWindowInputs ImageWindow::inputs() const {
    return m_host.inputs ? m_host.inputs() : ImageWindowInputs{};
}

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

void ImageWindow::setScreenshot(Raster screenshot) {
    m_screenshot = std::move(screenshot);
}

Size ImageWindow::screenSize() const {
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {1024, 768};
    return {screen->geometry().width(), screen->geometry().height()};
}

ComposeSettings ImageWindow::composeSettings() const {
    const ImageWindowInputs in = inputs();
    ComposeSettings settings;
    settings.markColour = in.MarkColourIndex;
    settings.wideBoard = in.ModelVariant == 'W';
    settings.kernels = capture::settingsKernels(m_settings);
    settings.screen = screenSize();
    return settings;
}

int ImageWindow::openBoardFile(const std::filesystem::path &file) {
    const ImageWindowInputs in = inputs();
    BoardLoadOptions strips;
    strips.stripMode = m_stripMode;
    strips.headerHeight = in.BoardValue1;
    strips.footerHeight = in.BoardValue3;
    std::shared_ptr<const Raster> screenshot;
    if (!m_screenshot.empty())
        screenshot = std::make_shared<const Raster>(std::move(m_screenshot));
    m_screenshot = {};
    setProgress(0);
    int progress = 0;
    ComposedScan scan =
        ComposeScan(file, strips, std::move(screenshot), composeSettings(), Screenshot::Keep,
                    [&] { setProgress(std::min(++progress, kProgressMax)); });
    return showScan(std::move(scan));
}

int ImageWindow::showScan(ComposedScan scan) {
    const int code = scan.code;
    const bool withoutScreenshot = scan.withoutScreenshot;
    if (!m_model.take(std::move(scan))) {
        setProgress(kProgressMax);
        return code;
    }
    m_stripMode = m_model.stripMode();
    if (m_full && m_full->isVisible())
        m_full->close();
    boardView->clearAll();
    m_adjuster.clear();
    m_rewarpGeneration = m_rewarpApplied; // a late re-warp of the old image is dropped
    StatusLine->clear();

    if (isMinimized())
        showNormal();
    PrepareImageWindow();
    PlaceImageWindow();
    QCoreApplication::processEvents();
    if (m_model.composed()) {
        showComposedImage();
    } else {
        if (withoutScreenshot)
            // Nothing to lay under the handwriting: the board stays shown alone.
            StatusLine->setText(tr("No projector screenshot: the board is shown alone."));
        updateActions();
    }
    setProgress(kProgressMax);
    raise();
    activateWindow();
    return code;
}

void ImageWindow::PrepareImageWindow() {
    aspectButton->show();
    fullScreenButton->show();
    const ButtonRow row = imageWindowButtonRow(m_model.AspectChangeAvailable());
    saveButton->move(row.save, kButtonTop);
    aspectButton->setVisible(row.aspectShown);
    if (row.aspectShown)
        aspectButton->move(row.aspect, kButtonTop);
    fullScreenButton->move(row.fullScreen, kButtonTop);
    printButton->move(row.print, kButtonTop);
    if (const Raster *base = m_model.baseImage())
        boardView->setBaseImage(*base);
    boardView->refresh();
    if (isHidden())
        show();
}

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
    m_applyingLayout = true;
    boardView->setGeometry(kDisplayLeft, kDisplayTop, placement.display.width,
                           placement.display.height);
    resize(placement.window.width, placement.window.height);
    move(placement.position.x, placement.position.y);
    m_applyingLayout = false;
    m_layout.formShow(placement.window);
}

void ImageWindow::showComposedImage() {
    const Raster &shot = m_model.screenshot();
    m_saveState.startNewImage();
    m_adjuster.layOut(adjusterSetup(m_model.composition(), {shot.width(), shot.height()}));
    showComposition();
    StatusLine->setText(text(missingMarksSentence(m_model.foundMarks())));
    updateActions();
}

void ImageWindow::showComposition() {
    const Composition &c = m_model.composition();
    boardView->clearAll();
    boardView->setBaseImage(*c.base);
    boardView->setLayerImage(kProjectionLayer, c.projection);
    boardView->setLayerPosition(kProjectionLayer, toQPoint(c.projectionPosition));
    boardView->setLayerTransparency(kProjectionLayer, false, {});
    boardView->setLayerImage(kHandwritingLayer, *c.handwriting);
    boardView->setLayerPosition(kHandwritingLayer, toQPoint(c.handwritingPosition));
    boardView->setLayerTransparency(kHandwritingLayer, true, kWhite);
    const Raster handle = handlePicture();
    for (int layer = kHandleTopLeft; layer <= kHandleLeft; ++layer) {
        boardView->setLayerImage(layer, handle);
        boardView->setLayerTransparency(layer, true, kWhite);
    }
    showStrips();
    showHandles();
    boardView->refresh();
}

void ImageWindow::showStrips() {
    const Composition &c = m_model.composition();
    if (!m_model.stripMode()) {
        boardView->clearLayerImage(kHeaderLayer);
        boardView->clearLayerImage(kFooterLayer);
        return;
    }
    boardView->setLayerImage(kHeaderLayer, c.header);
    boardView->setLayerPosition(kHeaderLayer, {0, 0});
    boardView->setLayerTransparency(kHeaderLayer, false, {});
    boardView->setLayerImage(kFooterLayer, c.footer);
    boardView->setLayerPosition(kFooterLayer, toQPoint(c.footerPosition));
    boardView->setLayerTransparency(kFooterLayer, false, {});
}

void ImageWindow::showHandles() {
    const bool shown = m_adjuster.active() && m_adjuster.handlesShown();
    const HandleSet &handles = m_adjuster.handles();
    for (int layer = kHandleTopLeft; layer <= kHandleLeft; ++layer) {
        boardView->setLayerPosition(layer, toQPoint(handles.at(layer)));
        boardView->setLayerShown(layer, shown);
    }
    if (m_adjuster.active()) {
        boardView->setLayerPosition(kProjectionLayer, toQPoint(m_adjuster.projectionPosition()));
        m_model.moveProjection(m_adjuster.projectionPosition());
    }
}

DisplayMapping ImageWindow::mapping() const {
    DisplayMapping m;
    m.scaleWidth = boardView->ScaleWidth();
    m.scaleHeight = boardView->ScaleHeight();
    m.originX = boardView->OriginX();
    m.originY = boardView->OriginY();
    m.aLeft = boardView->ALeft();
    m.aTop = boardView->ATop();
    m.aRight = boardView->ARight();
    m.aBottom = boardView->ABottom();
    return m;
}

void ImageWindow::boardViewMouseDown(int layer, Qt::MouseButton button, int x, int y) {
    if (!m_adjuster.active())
        return;
    applyAdjustment(m_adjuster.press(layer, toButton(button), x, y, mapping()));
}

void ImageWindow::boardViewMouseMove(int x, int y) {
    if (!m_adjuster.active() || !m_adjuster.dragging())
        return;
    // The display reports points beyond the image as they are; the
    // adjustment takes 0 on an axis as the pointer having left the image.
    const QSize size = boardView->baseSize();
    if (x < 0 || x >= size.width())
        x = 0;
    if (y < 0 || y >= size.height())
        y = 0;
    applyAdjustment(m_adjuster.move(x, y, mapping()));
}

void ImageWindow::boardViewMouseUp(Qt::MouseButton button, int x, int y) {
    if (!m_adjuster.active())
        return;
    applyAdjustment(m_adjuster.release(toButton(button), x, y, mapping()));
}

void ImageWindow::applyAdjustment(const AdjustResult &result) {
    if (!m_adjuster.active())
        return;
    boardView->setCursor(toShape(m_adjuster.cursor()));
    if (result.redisplay || result.reshape) {
        showHandles();
        boardView->refresh();
        if (const auto &band = m_adjuster.rubberBand()) {
            std::array<QPoint, 5> points;
            for (std::size_t i = 0; i < points.size(); ++i)
                points[i] = toQPoint((*band)[i]);
            boardView->drawRubberBand(points);
            if (const auto source = m_adjuster.magnifierSource()) {
                const QRect rect(source->left, source->top, source->width(), source->height());
                QPolygon outline;
                if (const auto corners = m_adjuster.outline())
                    for (const Point &p : *corners)
                        outline << toQPoint(p);
                boardView->drawMagnifier(rect, boardView->mapFromGlobal(QCursor::pos()), outline);
            }
        }
    }
    if (result.reshape)
        startRewarp(*result.reshape);
    updateActions();
}

void ImageWindow::startRewarp(const Reshape &reshape) {
    const std::uint64_t generation = ++m_rewarpGeneration;
    ++m_rewarpsStarted;
    setProgress(0);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    const std::shared_ptr<const Raster> shot = m_model.sharedScreenshot();
    const SmoothingKernels kernels = m_model.kernels();
    // The warp runs beside the event loop so the window stays responsive;
    // its result comes back as a queued call, and only the latest counts.
    QThreadPool::globalInstance()->start(
        [this, generation, shot, kernels, reshape, alive = m_alive] {
            int step = 0;
            Raster warped = ImageWindowModel::rewarp(*shot, reshape.quad, kernels, [&] {
                const int value = std::min(++step, kProgressMax);
                QMetaObject::invokeMethod(
                    this,
                    [this, alive, value] {
                        if (*alive)
                            setProgress(value);
                    },
                    Qt::QueuedConnection);
            });
            QMetaObject::invokeMethod(
                this,
                [this, alive, generation, reshape, warped = std::move(warped)]() mutable {
                    if (!*alive)
                        return;
                    QApplication::restoreOverrideCursor();
                    ++m_rewarpsApplied;
                    if (generation != m_rewarpGeneration)
                        return;
                    m_rewarpApplied = generation;
                    RelativeQuad quad;
                    quad.origin = reshape.position;
                    quad.p = reshape.quad;
                    boardView->setLayerImage(kProjectionLayer, warped);
                    m_model.setProjection(std::move(warped), m_adjuster.projectionPosition(), quad);
                    showHandles();
                    boardView->refresh();
                    setProgress(kProgressMax);
                },
                Qt::QueuedConnection);
        });
}

void ImageWindow::setProgress(int value) {
    statusProgress->setMinimum(0);
    statusProgress->setValue(std::clamp(value, statusProgress->minimum(), kProgressMax));
    statusProgress->setVisible(value < kProgressMax);
}

void ImageWindow::updateActions() {
    const bool composed = m_model.composed();
    undoAction->setEnabled(composed && m_adjuster.canUndo());
    redoAction->setEnabled(composed && m_adjuster.canRedo());
    ResetArea->setEnabled(composed && m_adjuster.active());
    overwriteAction->setEnabled(composed);
    saveAction->setEnabled(composed);
    printAction->setEnabled(composed);
}

void ImageWindow::undoAdjustment() {
    applyAdjustment(m_adjuster.undo());
}

void ImageWindow::redoAdjustment() {
    applyAdjustment(m_adjuster.redo());
}

void ImageWindow::resetToDetectedArea() {
    applyAdjustment(m_adjuster.resetToDetected());
}

QString ImageWindow::statusText() const {
    return StatusLine->text();
}

void ImageWindow::aspectButtonClick() {
    if (!m_model.AspectChangeAvailable() || !m_model.composed())
        return;
    m_model.toggleAspect();
    showStrips();
    applyLayout(m_layout.changeAspect(m_model.AspectSqueezed(), m_model.aspectRatio(), screenSize(),
                                      windowState()));
    boardView->refresh();
}

void ImageWindow::fullScreenButtonClick() {
    if (!m_full)
        return;
    waitForRewarps();
    Raster merged;
    if (m_model.merge(merged) != kComposeOk)
        return;
    m_full->ShowFullScreen(merged, m_model.aspectRatio(), screen());
}

output::OutputSource ImageWindow::outputSource() const {
    output::OutputSource source;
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
    return source;
}

void ImageWindow::waitForRewarps() {
    // A save or print takes the projection as the last reshape left it.
    while (rewarpRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

output::SaveTarget ImageWindow::saveTarget() {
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

bool ImageWindow::CaptureProjectorDisplay() {
    Raster screenshot;
    if (!grabProjector(screenshot))
        return false;
    m_screenshot = std::move(screenshot);
    return true;
}

bool ImageWindow::grabProjector(Raster &screenshot) {
    return m_host.captureProjector && m_host.captureProjector(screenshot);
}

void ImageWindow::resetProgressForCapture() {
    statusProgress->setMinimum(-1);
    statusProgress->setValue(-1);
    statusProgress->hide();
}

void ImageWindow::ReleaseAllImages() {
    m_rewarpGeneration = m_rewarpApplied;
    m_model.release();
    m_adjuster.clear();
    boardView->clearAll();
    m_screenshot = {};
    updateActions();
}

WindowState ImageWindow::windowState() const {
    WindowState state;
    state.window = {width(), height()};
    state.client = {buttonPanel->width(), buttonPanel->height()};
    state.maximised = isMaximized();
    state.visible = isVisible();
    return state;
}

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
    boardView->setBackground(palette().color(QPalette::Window));
    m_layout.formShow({width(), height()});
}

void ImageWindow::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !isVisible())
        return;
    // The new size arrives after the state; lay out once it has.
    const WindowTrigger trigger =
        isMaximized() ? WindowTrigger::Maximised : WindowTrigger::Restored;
    QTimer::singleShot(0, this, [this, trigger] {
        m_moveResizeEnd->stop();
        applyLayout(m_layout.notify(trigger, windowState()));
    });
}

void ImageWindow::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (!m_applyingLayout && isVisible() && !isMaximized())
        m_moveResizeEnd->start();
}

void ImageWindow::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (!m_applyingLayout && isVisible() && !isMaximized())
        m_moveResizeEnd->start();
}

bool ImageWindow::eventFilter(QObject *watched, QEvent *event) {
    // The pointer over the window outside the display ends every press.
    if (watched == buttonPanel && event->type() == QEvent::MouseMove)
        applyAdjustment(m_adjuster.leave());
    return QWidget::eventFilter(watched, event);
}

void ImageWindow::keyPressEvent(QKeyEvent *event) {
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
