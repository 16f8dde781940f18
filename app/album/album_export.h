#pragma once
// An album exported as one PDF (a page per capture, in album order, each laid
// out as a single capture's PDF, with one bookmark per page) or as numbered
// JPEG or PNG files. Pages are composed and written one at a time, so memory
// does not grow with the album. A page whose files are missing or damaged is
// left out and named; the others are written. Nothing is left behind by a
// cancelled or failed export, and earlier files of the same names stay as
// they were. Calling thread; the callbacks are called on it.
#include "album/album_folder.h"
#include "output/file_type.h"
#include "text/recognised_word.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace r57::album {

struct ExportCallbacks {
    // Before each page (done = pages handled so far) and once at the end
    // (done == total). False cancels.
    std::function<bool(int done, int total)> progress;
    // A page left out, with the reason.
    std::function<void(const std::string &message)> skipped;
    // The PDF's text layer: the words of a page's screenshot (page_words.h), or nothing for a
    // page without text. May wait for a recognition, calling progress meanwhile; a cancel there
    // is seen at the next page. Empty: no page has text.
    std::function<std::optional<text::ScreenshotText>(const PageRecord &page)> pageText;
};

enum class ExportStatus { Written, Cancelled, Failed };

struct ExportResult {
    ExportStatus status = ExportStatus::Failed;
    int pages = 0; // pages written
    std::vector<std::string> skipped;
    std::string error;                        // why it failed
    std::vector<std::filesystem::path> files; // what was written
};

// "3 — 10:42": the page's number in the document and its capture time.
std::string pageBookmark(int number, const std::string &captured);

// The PDF's author: the user's full name, else the login name.
std::string documentAuthor();

ExportResult exportAlbumPdf(const AlbumContents &album, const std::filesystem::path &target,
                            const ExportCallbacks &callbacks = {});

// Files "<album name>-01.png" and on into `folder` (made when missing).
ExportResult exportAlbumImages(const AlbumContents &album, const std::filesystem::path &folder,
                               output::FileTypeCode type, const ExportCallbacks &callbacks = {});

} // namespace r57::album
