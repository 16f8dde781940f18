/*
 * Shows one album's pages as a thumbnail grid and lets the user open, reorder, delete, copy and
 * export them, or switch, rename and create albums. reload() is the single path from disk to view:
 * it reads the album, rebuilds the list and the album choice, re-aims the folder watcher and asks
 * for thumbnails. Folder changes are gathered by a 250 ms single-shot timer into one reload.
 * Thumbnails are composed on a one-thread pool, posted back to the GUI thread, and cached by a key
 * that follows the page's record. m_pending stops the same key from being queued twice.
 */
#include "album_window.h"

#include "album/album_library.h"
#include "album/page_composition.h"
#include "gui/album/album_window_detail.h"
#include "gui/qt_raster/raster_qimage.h"
#include "gui/share/clipboard_offer.h"

#include <QAction>
#include <QComboBox>
#include <QDropEvent>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <system_error>

namespace r57::album {

namespace fs = std::filesystem;

namespace {

constexpr QSize kThumbnailSize(200, 150);
// The page number an item shows; 0 is never a page, so selectedPage uses it for "none".
constexpr int kNumberRole = Qt::UserRole;
// The cache key a thumbnail was asked for; thumbnailMade finds the items to update by it.
constexpr int kKeyRole = Qt::UserRole + 1;
// 64 MB of thumbnails, counted in kilobytes.
constexpr int kThumbnailCacheKb = 64 * 1024;
// A page being written shows once its page.json is there; r57cli's pages
// are looked for this many times, a quarter of a second apart.
constexpr int kIncompleteChecks = 40;

// The list drops a dragged page onto another's place; the album's order is
// changed on disk and the list read again, never rearranged by the view.
class PageList : public QListWidget {
public:
    // Set by AlbumWindow to dropOn; it gets the row nearest the drop and the dragged page's
    // number.
    std::function<void(int row, int number)> dropped;

protected:
    void dragMoveEvent(QDragMoveEvent *event) override {
        QListWidget::dragMoveEvent(event); // draws the page under the pointer
        // Anywhere in the list, on a page too: the view refuses drops on items.
        if (event->source() == this) {
            // Accepting the move here lets the drop land on an item as well as between items.
            event->setDropAction(Qt::MoveAction);
            event->accept();
        }
    }

    void dropEvent(QDropEvent *event) override {
        // With single selection, the current item is the one being dragged.
        const QListWidgetItem *dragged = currentItem();
        if (event->source() != this || dragged == nullptr) {
            event->ignore();
            return;
        }
        const int row = nearestRow(event->position().toPoint());
        // Nothing for the view to remove: the album is read again instead.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // Only a non-empty list gives a row; nearestRow returns -1 when there are no items.
        if (dropped && row >= 0)
            dropped(row, dragged->data(kNumberRole).toInt());
    }

private:
    // The page whose place is nearest the point (the grid has gaps).
    int nearestRow(QPoint at) const {
        // Squared distances avoid a square root and are taken in 64 bits against overflow; on a
        // tie the earlier row wins.
        int nearest = -1;
        qint64 best = 0;
        for (int row = 0; row < count(); ++row) {
            const QPoint d = visualItemRect(item(row)).center() - at;
            const qint64 distance = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
            if (nearest < 0 || distance < best) {
                nearest = row;
                best = distance;
            }
        }
        return nearest;
    }
};

// A page folder without its page.json yet: a page still being written.
bool pageBeingWritten(const fs::path &album) {
    std::error_code error;
    // The error-code form leaves a missing or unreadable pages folder as no entries, hence false.
    for (const auto &entry : fs::directory_iterator(album / "pages", error)) {
        const std::string name = entry.path().filename().string();
        // Only folders named by four or more digits count. A page.json whose existence cannot be
        // checked also counts as still being written.
        if (name.size() >= 4 && name.find_first_not_of("0123456789") == std::string::npos &&
            !fs::exists(entry.path() / kPageFile, error))
            return true;
    }
    return false;
}

QIcon placeholderIcon() {
    QPixmap pixmap(kThumbnailSize);
    pixmap.fill(QColor(232, 232, 232));
    QPainter painter(&pixmap);
    painter.setPen(QColor(190, 190, 190));
    // Shrinking the rectangle by one pixel keeps its right and bottom edges inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

// The cache key changes with anything page.json says, the look included.
QString thumbnailKey(const fs::path &album, const PageRecord &page) {
    // The key joins the album path, the page number and a hexadecimal hash of the page record. Any
    // change to the record gives a new key, and the stale thumbnail is left to age out of the
    // cache.
    return pathText(album) + QLatin1Char('#') + QString::number(page.number) + QLatin1Char('#') +
           QString::number(qHash(QByteArray::fromStdString(page.document.dump())), 16);
}

} // namespace

AlbumWindow::AlbumWindow(fs::path albums, QWidget *parent)
    : QMainWindow(parent), m_albums(std::move(albums)), m_thumbnails(kThumbnailCacheKb) {
    setWindowTitle(tr("Album"));
    // Composing a page takes a core; the other stays with the program.
    m_thumbnailPool.setMaxThreadCount(1);
    m_placeholder = placeholderIcon();

    // The list is kept as PageList long enough to hook its drop callback.
    auto *list = new PageList;
    list->dropped = [this](int row, int number) { dropOn(row, number); };
    pageList = list;
    pageList->setViewMode(QListView::IconMode);
    pageList->setIconSize(kThumbnailSize);
    // The grid cell is 224 x 190, leaving room under each thumbnail for a wrapped caption.
    pageList->setGridSize(kThumbnailSize + QSize(24, 40));
    pageList->setResizeMode(QListView::Adjust);
    pageList->setUniformItemSizes(true);
    pageList->setWordWrap(true);
    pageList->setSelectionMode(QAbstractItemView::SingleSelection);
    pageList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Static keeps the icons in their grid; dragging is turned back on for
    // reordering by drop.
    pageList->setMovement(QListView::Static);
    pageList->setDragEnabled(true);
    pageList->viewport()->setAcceptDrops(true);
    pageList->setDropIndicatorShown(true);
    // InternalMove with the overridden drop handler means the view never moves items itself.
    pageList->setDragDropMode(QAbstractItemView::InternalMove);
    setCentralWidget(pageList);

    QStyle *s = style();
    openAction = new QAction(s->standardIcon(QStyle::SP_DialogOpenButton), tr("Open"), this);
    openAction->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    // Enter opens from the list only; elsewhere it keeps its own meaning.
    openAction->setShortcutContext(Qt::WidgetShortcut);
    // The open action must be on the list for its widget shortcut to fire there.
    pageList->addAction(openAction);
    earlierAction = new QAction(s->standardIcon(QStyle::SP_ArrowLeft), tr("Move earlier"), this);
    earlierAction->setShortcut(Qt::CTRL | Qt::Key_Left);
    laterAction = new QAction(s->standardIcon(QStyle::SP_ArrowRight), tr("Move later"), this);
    laterAction->setShortcut(Qt::CTRL | Qt::Key_Right);
    deleteAction = new QAction(s->standardIcon(QStyle::SP_TrashIcon), tr("Delete"), this);
    deleteAction->setShortcut(QKeySequence::Delete);
    copyAction = new QAction(QIcon::fromTheme(QStringLiteral("edit-copy")), tr("Copy"), this);
    copyAction->setShortcut(QKeySequence::Copy);
    renameAction = new QAction(tr("Rename…"), this);
    renameAction->setShortcut(Qt::Key_F2);
    newAlbumAction =
        new QAction(s->standardIcon(QStyle::SP_FileDialogNewFolder), tr("New album…"), this);
    newAlbumAction->setShortcut(QKeySequence::New);
    exportPdfAction =
        new QAction(s->standardIcon(QStyle::SP_DialogSaveButton), tr("Export PDF…"), this);
    exportPdfAction->setShortcut(Qt::CTRL | Qt::Key_E);
    exportImagesAction = new QAction(tr("Export images…"), this);
    exportImagesAction->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    // Each tooltip shows the shortcut in the platform's own spelling; the actions are added to the
    // window so their shortcuts work in it.
    for (QAction *action : {openAction, earlierAction, laterAction, deleteAction, copyAction,
                            renameAction, newAlbumAction, exportPdfAction, exportImagesAction}) {
        action->setToolTip(
            action->shortcut().isEmpty()
                ? action->text()
                : QStringLiteral("%1 (%2)").arg(
                      action->text(), action->shortcut().toString(QKeySequence::NativeText)));
        addAction(action);
    }
    connect(openAction, &QAction::triggered, this, [this] { openSelected(); });
    connect(earlierAction, &QAction::triggered, this, [this] { moveSelected(-1); });
    connect(laterAction, &QAction::triggered, this, [this] { moveSelected(1); });
    connect(deleteAction, &QAction::triggered, this, [this] { deleteSelected(); });
    connect(copyAction, &QAction::triggered, this, [this] { copySelected(); });
    m_clipboard = new share::ClipboardOffer(this);
    connect(renameAction, &QAction::triggered, this, [this] { renameAlbum(); });
    connect(newAlbumAction, &QAction::triggered, this, [this] { newAlbum(); });
    connect(exportPdfAction, &QAction::triggered, this, [this] { exportPdf(); });
    connect(exportImagesAction, &QAction::triggered, this, [this] { exportImages(); });

    auto *albumBar = addToolBar(tr("Album"));
    albumBar->setMovable(false);
    albumBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto *label = new QLabel(tr("Album:"));
    label->setContentsMargins(4, 0, 4, 0);
    albumBar->addWidget(label);
    albumChoice = new QComboBox;
    albumChoice->setMinimumContentsLength(24);
    albumChoice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    label->setBuddy(albumChoice);
    albumBar->addWidget(albumChoice);
    albumBar->addAction(renameAction);
    albumBar->addAction(newAlbumAction);
    albumBar->addSeparator();
    albumBar->addAction(exportPdfAction);
    albumBar->addAction(exportImagesAction);
    addToolBarBreak();
    auto *pageBar = addToolBar(tr("Page"));
    pageBar->setMovable(false);
    pageBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    pageBar->addAction(openAction);
    pageBar->addAction(earlierAction);
    pageBar->addAction(laterAction);
    pageBar->addAction(deleteAction);
    pageBar->addAction(copyAction);
    m_pageCount = new QLabel;
    m_pageCount->setContentsMargins(4, 0, 8, 0);
    statusBar()->addPermanentWidget(m_pageCount);

    // activated is emitted only for the user's choice; choosing the album already shown does
    // nothing.
    connect(albumChoice, &QComboBox::activated, this, [this](int index) {
        const fs::path folder = albumChoice->itemData(index).toString().toStdString();
        if (folder != m_album)
            showAlbum(folder);
    });
    connect(pageList, &QListWidget::itemActivated, this, [this] { openSelected(); });
    connect(pageList, &QListWidget::currentRowChanged, this, [this] { updateActions(); });

    m_watcher = new QFileSystemWatcher(this);
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(250);
    // A burst of changes keeps restarting the timer, giving one reload 250 ms after the last
    // change.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this,
            [this] { m_reloadTimer->start(); });
    connect(m_reloadTimer, &QTimer::timeout, this, [this] { folderChanged(); });

    resize(960, 640);
    updateActions();
}

AlbumWindow::~AlbumWindow() {
    // The export thread is told to stop and joined before the pool is emptied.
    if (m_export) {
        m_export->cancel = true;
        m_export->worker.join();
    }
    // The workers call back into this window: none may outlive it.
    m_thumbnailPool.clear();
    // clear() drops queued jobs and waitForDone() waits for the one running.
    m_thumbnailPool.waitForDone();
}

void AlbumWindow::showAlbum(const fs::path &album, int page) {
    // A switch of album drops queued thumbnail jobs and their pending keys; reloading the same
    // album keeps them.
    if (album != m_album) {
        m_album = album;
        m_thumbnailPool.clear();
        m_pending.clear();
        pageList->clear();
    }
    reload(page);
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void AlbumWindow::showLatest() {
    std::error_code error;
    // The current album is kept while its folder exists; otherwise the newest one is chosen.
    if (m_album.empty() || !fs::is_directory(m_album, error)) {
        const std::vector<AlbumSummary> albums = listAlbums(m_albums);
        // The one started last; a folder made by hand has no time and comes first.
        const auto newest = std::max_element(
            albums.begin(), albums.end(),
            [](const AlbumSummary &a, const AlbumSummary &b) { return a.created < b.created; });
        // With no albums the path is empty, and reload shows the "No album yet" message.
        m_album = newest != albums.end() ? newest->folder : fs::path();
    }
    showAlbum(m_album);
}

void AlbumWindow::pageAdded(const fs::path &album, int number) {
    // A hidden window only remembers the album; nothing is read until it is shown.
    if (!isVisible()) {
        m_album = album;
        return;
    }
    if (album == m_album)
        reload(number);
    else
        fillAlbumChoice(); // another album gained a page, or today's was started
}

void AlbumWindow::pageChanged(const fs::path &album) {
    if (isVisible() && album == m_album)
        reload();
}

int AlbumWindow::selectedPage() const {
    const QListWidgetItem *item = pageList->currentItem();
    // Returns 0 when nothing is selected.
    return item != nullptr ? item->data(kNumberRole).toInt() : 0;
}

// The pointer stays valid only until the next reload replaces m_contents.
const PageRecord *AlbumWindow::record(int number) const {
    if (!m_contents)
        return nullptr;
    const auto &pages = m_contents->pages;
    const auto it = std::find_if(pages.begin(), pages.end(),
                                 [number](const PageRecord &p) { return p.number == number; });
    return it != pages.end() ? &*it : nullptr;
}

void AlbumWindow::reload(int select) {
    // The selection is kept by page number and, if that page is gone, by row. For example,
    // deleting the page in row 2 selects the page that moves up into row 2, and deleting the last
    // of six rows (row 5) selects row 4.
    const int keep = select != 0 ? select : selectedPage();
    const int keepRow = pageList->currentRow();
    m_contents = m_album.empty() ? std::nullopt : readAlbum(m_album);
    pageList->clear();
    fillAlbumChoice();
    watchAlbum();
    // The count follows the album's order, so damaged pages are counted too.
    m_pageCount->setText(m_contents ? pagesText(static_cast<int>(m_contents->order.size()))
                                    : QString());
    if (!m_contents) {
        setWindowTitle(tr("Album"));
        statusBar()->showMessage(m_album.empty()
                                     ? tr("No album yet: the next capture starts one.")
                                     : tr("%1 is not there any more.").arg(pathText(m_album)));
        updateActions();
        return;
    }
    setWindowTitle(tr("Album — %1").arg(text(m_contents->title)));

    QHash<int, QString> problems;
    for (const PageProblem &problem : m_contents->problems) {
        // Problem number 0 belongs to album.json itself; if there are several, the last one is
        // left in the status bar.
        if (problem.number == 0)
            statusBar()->showMessage(text(problem.message)); // album.json itself
        else
            problems.insert(problem.number, text(problem.message));
    }
    int position = 0;
    int selectRow = -1;
    for (int number : m_contents->order) {
        // Positions are counted from 1 in album order and give the page's caption.
        ++position;
        auto *item = new QListWidgetItem;
        item->setData(kNumberRole, number);
        if (const PageRecord *page = record(number)) {
            item->setText(text(pageBookmark(position, page->captured)));
            item->setToolTip(text(page->captured));
            pageList->addItem(item);
            requestThumbnail(item, *page);
        } else {
            item->setText(tr("%1 — damaged").arg(position));
            item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
            item->setToolTip(problems.value(number));
            pageList->addItem(item);
        }
        if (number == keep)
            selectRow = pageList->count() - 1;
    }
    if (selectRow < 0 && pageList->count() > 0)
        selectRow = std::clamp(keepRow, 0, pageList->count() - 1);
    if (selectRow >= 0)
        pageList->setCurrentRow(selectRow);
    updateActions();
}

void AlbumWindow::fillAlbumChoice() {
    // Signals stay blocked while the combo is emptied and refilled.
    const QSignalBlocker blocker(albumChoice);
    albumChoice->clear();
    for (const AlbumSummary &album : listAlbums(m_albums)) {
        albumChoice->addItem(
            QStringLiteral("%1 (%2)").arg(text(album.title), pagesText(album.pages)),
            pathText(album.folder));
        if (album.folder == m_album)
            albumChoice->setCurrentIndex(albumChoice->count() - 1);
    }
}

void AlbumWindow::watchAlbum() {
    // Only folders that exist can be watched. The watcher is changed by difference, so folders
    // already watched are not removed and added again.
    const QStringList watched = m_watcher->directories();
    QStringList wanted;
    std::error_code error;
    // The album's folder for album.json (replaced, so a change of the
    // folder) and for pages/ when it is made; pages/ for pages.
    for (const fs::path &folder : {m_album, m_album / "pages"})
        if (!m_album.empty() && fs::is_directory(folder, error))
            wanted << pathText(folder);
    for (const QString &folder : watched)
        if (!wanted.contains(folder))
            m_watcher->removePath(folder);
    for (const QString &folder : wanted)
        if (!watched.contains(folder))
            m_watcher->addPath(folder);
}

void AlbumWindow::folderChanged() {
    reload();
    // While a page is incomplete, reloads repeat every 250 ms for at most 40 checks, about ten
    // seconds; the count is reset once the pages are complete or the limit is reached.
    if (pageBeingWritten(m_album) && ++m_incompleteChecks < kIncompleteChecks)
        m_reloadTimer->start();
    else
        m_incompleteChecks = 0;
}

void AlbumWindow::updateActions() {
    const int row = pageList->currentRow();
    const int count = pageList->count();
    const bool selected = row >= 0 && row < count;
    const bool album = m_contents.has_value();
    // Opening and copying need a readable record, but a damaged page can still be deleted.
    openAction->setEnabled(selected && record(selectedPage()) != nullptr);
    earlierAction->setEnabled(selected && row > 0);
    laterAction->setEnabled(selected && row + 1 < count);
    deleteAction->setEnabled(selected);
    copyAction->setEnabled(selected && record(selectedPage()) != nullptr);
    renameAction->setEnabled(album);
    // The exports need at least one readable page and wait while another export is running.
    exportPdfAction->setEnabled(album && !m_contents->pages.empty() && !m_export);
    exportImagesAction->setEnabled(album && !m_contents->pages.empty() && !m_export);
}

void AlbumWindow::requestThumbnail(QListWidgetItem *item, const PageRecord &page) {
    const QString key = thumbnailKey(m_album, page);
    item->setData(kKeyRole, key);
    // A cached thumbnail is shown at once; otherwise the placeholder is shown until the job's
    // result arrives.
    if (const Thumbnail *made = m_thumbnails.object(key)) {
        showThumbnail(item, *made);
        return;
    }
    item->setIcon(m_placeholder);
    if (!m_pending.insert(key).second)
        return;
    // The job captures copies of the album path and the page, so reload cannot change them under
    // it. It touches no widget, and hands its result back through a queued call on the GUI thread.
    m_thumbnailPool.start([this, key, album = m_album, page] {
        Thumbnail thumbnail;
        std::string problem;
        if (const auto image = pageImage(album, page, problem))
            thumbnail.image = image::toQImage(*image).scaled(kThumbnailSize, Qt::KeepAspectRatio,
                                                             Qt::SmoothTransformation);
        else
            thumbnail.problem = text(problem);
        QMetaObject::invokeMethod(
            this, [this, key, thumbnail] { thumbnailMade(key, thumbnail); }, Qt::QueuedConnection);
    });
}

void AlbumWindow::thumbnailMade(const QString &key, const Thumbnail &thumbnail) {
    m_pending.erase(key);
    // The cost is the image size in kilobytes plus one, so a failed thumbnail with a null image
    // still costs 1; an image of 120000 bytes costs 118.
    const auto kb = static_cast<int>(thumbnail.image.sizeInBytes() / 1024) + 1;
    // Failures are cached too, so a page that cannot be composed is not tried again until its
    // record changes.
    m_thumbnails.insert(key, new Thumbnail(thumbnail), kb);
    // Every item still asking for this key is updated; items dropped by a reload in the meantime
    // are no longer in the list.
    for (int row = 0; row < pageList->count(); ++row) {
        QListWidgetItem *item = pageList->item(row);
        if (item->data(kKeyRole).toString() == key)
            showThumbnail(item, thumbnail);
    }
}

void AlbumWindow::showThumbnail(QListWidgetItem *item, const Thumbnail &thumbnail) {
    if (thumbnail.image.isNull()) {
        // The problem replaces the capture time as the item's tooltip.
        item->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        item->setToolTip(thumbnail.problem);
        return;
    }
    item->setIcon(QIcon(QPixmap::fromImage(thumbnail.image)));
}

bool AlbumWindow::askYesNo(const QString &question) {
    // The host's hook, when set, takes the place of the message box.
    if (m_host.askYesNo)
        return m_host.askYesNo(question);
    return QMessageBox::question(this, tr("Album"), question, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

void AlbumWindow::showError(const QString &message) {
    // The message goes to the status bar even when the host shows it as well.
    statusBar()->showMessage(message);
    if (m_host.showError) {
        m_host.showError(message);
        return;
    }
    QMessageBox::warning(this, tr("Album"), message);
}

} // namespace r57::album
