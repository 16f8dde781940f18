#pragma once
// The album window: one album's pages as thumbnails in album order, to be
// opened in the image window, moved, deleted and exported as one PDF or as
// images; the album renamed, another one chosen, a new one started. The
// folder on disk is the truth: every change goes through app/album and the
// list is read again, so pages that captures or r57cli add show up too. GUI
// thread only; thumbnails and exports are made on worker threads and come
// back as queued calls.
#include "album/album_export.h"
#include "album/album_folder.h"
#include "image/composition/compose_scan.h"
#include "output/file_type.h"
#include "text/text_recognition.h"

#include <QCache>
#include <QIcon>
#include <QImage>
#include <QMainWindow>
#include <QThreadPool>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <thread>

class QAction;
class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QProgressDialog;
class QTimer;

namespace r57::share {
class ClipboardOffer;
}

namespace r57::album {

// Where an export as images goes.
struct ImagesTarget {
    std::filesystem::path folder;
    output::FileTypeCode type = output::FileTypeCode::Jpeg;
};

// What the window asks of the program around it. The questions and choices
// default to Qt's dialogs; tests answer them.
struct AlbumWindowHost {
    // Shows a composed page in the image window, which from then on keeps
    // that page's adjustments. False when the shown image was kept instead.
    std::function<bool(image::ComposedScan scan, const std::filesystem::path &album, int number)>
        showPage;
    // A page was deleted (the image window lets go of it if it shows it).
    std::function<void(const std::filesystem::path &album, int number)> pageDeleted;
    std::function<bool(const QString &question)> askYesNo;
    std::function<std::optional<QString>(const QString &label, const QString &initial)> askText;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path &suggested)>
        choosePdf;
    std::function<std::optional<ImagesTarget>(const std::filesystem::path &suggested)> chooseImages;
    std::function<void(const QString &message)> showError;
    // The text recognition a PDF export gives its pages' words with (read when it starts);
    // none: no text.
    std::function<std::optional<text::RecognitionSettings>()> textRecognition;
};

class AlbumWindow : public QMainWindow {
public:
    // `albums` is the folder holding the albums (albumsFolder()).
    explicit AlbumWindow(std::filesystem::path albums, QWidget *parent = nullptr);
    ~AlbumWindow() override;

    void setHost(AlbumWindowHost host) { m_host = std::move(host); }
    AlbumWindowHost &host() { return m_host; }

    // Shows the window with that album, the page of that number selected.
    void showAlbum(const std::filesystem::path &album, int page = 0);
    // Shows the window with the album it showed last, else the newest one.
    void showLatest();
    // A capture added a page: an album shown is read again, a hidden window
    // turns to that album for when it is shown next.
    void pageAdded(const std::filesystem::path &album, int number);
    // Something changed a page of the album (its look): read it again.
    void pageChanged(const std::filesystem::path &album);
    // Asks for a title (the date by default) and starts the album that
    // captures now go to; it is then shown. False when none was started.
    bool newAlbum();

    const std::filesystem::path &album() const { return m_album; }
    // The selected page's number; 0 when none.
    int selectedPage() const;
    bool exportRunning() const { return m_export != nullptr; }
    // While an export runs: its progress dialog.
    QProgressDialog *exportProgress() const { return m_progress; }
    // Thumbnails being made (for tests and the documentation's pictures).
    int thumbnailsPending() const { return static_cast<int>(m_pending.size()); }

    void openSelected();
    // Moves the selected page `step` places (-1 earlier, +1 later).
    void moveSelected(int step);
    void deleteSelected();
    // Puts the selected page on the clipboard, as an export writes it.
    void copySelected();
    void renameAlbum();
    void exportPdf();
    void exportImages();

    QComboBox *albumChoice = nullptr;
    QListWidget *pageList = nullptr;
    QAction *openAction = nullptr;
    QAction *earlierAction = nullptr;
    QAction *laterAction = nullptr;
    QAction *deleteAction = nullptr;
    QAction *copyAction = nullptr;
    QAction *renameAction = nullptr;
    QAction *newAlbumAction = nullptr;
    QAction *exportPdfAction = nullptr;
    QAction *exportImagesAction = nullptr;

private:
    struct Thumbnail {
        QImage image;
        QString problem; // the page could not be composed
    };
    struct ExportRun {
        std::thread worker;
        std::atomic<bool> cancel{false};
    };

    // Reads the album again; keeps the selection, or selects `select`.
    void reload(int select = 0);
    // The page of that number; none when it is damaged or gone.
    const PageRecord *record(int number) const;
    void fillAlbumChoice();
    void watchAlbum();
    void folderChanged();
    void updateActions();
    void requestThumbnail(QListWidgetItem *item, const PageRecord &page);
    void thumbnailMade(const QString &key, const Thumbnail &thumbnail);
    void showThumbnail(QListWidgetItem *item, const Thumbnail &thumbnail);
    void dropOn(int row, int number);
    // Runs `work` on a worker thread; `target` names where it writes.
    void startExport(
        const std::function<ExportResult(const AlbumContents &, const ExportCallbacks &)> &work,
        const QString &target);
    // The export waits for a page's text recognition.
    void exportRecognising();
    void exportProgressed(int done, int total);
    void exportFinished(const ExportResult &result, const QString &target);
    bool askYesNo(const QString &question);
    std::optional<QString> askText(const QString &label, const QString &initial);
    void showError(const QString &message);

    std::filesystem::path m_albums;
    std::filesystem::path m_album;
    AlbumWindowHost m_host;
    std::optional<AlbumContents> m_contents;
    QLabel *m_pageCount = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
    QTimer *m_reloadTimer = nullptr;
    int m_incompleteChecks = 0;
    QIcon m_placeholder; // while a page's thumbnail is being made
    QCache<QString, Thumbnail> m_thumbnails;
    std::set<QString> m_pending;
    QThreadPool m_thumbnailPool;
    std::unique_ptr<ExportRun> m_export;
    QString m_exportTextProblem; // why pages of the running export have no text
    QProgressDialog *m_progress = nullptr;
    share::ClipboardOffer *m_clipboard = nullptr;
};

} // namespace r57::album
