/*
 * Exports an album either as one PDF or as numbered image files, walking the album's readable
 * pages in order and composing each page only when it is reached. Both export functions first
 * report the album's unreadable pages through a shared PageRun, then call progress before each
 * page and once more at the end, where a false answer cancels. A page that cannot be composed is
 * reported and skipped, so page numbers and bookmarks count only written pages. Image files are
 * written under hidden names and renamed into place only after all were written and the final
 * progress call allowed it.
 */
#include "album/album_export.h"

#include "album/page_composition.h"
#include "album/page_words.h"
#include "output/pdf_document.h"
#include "output/raster_writer.h"

#include <chrono>
#include <cstdio>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace r57::album {

namespace fs = std::filesystem;

namespace {

// The pages to write, with the album's damaged ones reported first.
struct PageRun {
    // References, not copies: the const member functions below still add to the caller's result
    // and call the caller's callbacks.
    const AlbumContents &album;
    const ExportCallbacks &callbacks;
    ExportResult &result;

    // Counts readable pages only, including those that may later be skipped, so the final progress
    // call reports done == total even when some were left out.
    int total() const { return static_cast<int>(album.pages.size()); }
    bool progress(int done) const {
        // No progress callback means the export never cancels.
        return !callbacks.progress || callbacks.progress(done, total());
    }
    void skip(const std::string &message) const {
        result.skipped.push_back(message);
        if (callbacks.skipped)
            callbacks.skipped(message);
    }
    // album.problems holds the pages that could not be read, plus an entry numbered 0 when
    // album.json itself is damaged; each becomes one skipped message.
    void reportProblems() const {
        for (const PageProblem &problem : album.problems)
            skip("left out: " + problem.message);
    }
};

// Takes the result by value so the skipped messages gathered so far survive, while the page count
// and file list are reset.
ExportResult cancelled(ExportResult result) {
    result.status = ExportStatus::Cancelled;
    result.pages = 0;
    result.files.clear();
    return result;
}

} // namespace

std::string pageBookmark(int number, const std::string &captured) {
    const std::string time = captureClockTime(captured);
    // The page number alone when no capture time can be read from `captured`, for example "3".
    return time.empty() ? std::to_string(number)
                        : std::to_string(number) + " \xE2\x80\x94 " + time; // em dash
}

std::string documentAuthor() {
    std::string name;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd *found = nullptr;
    // A failed lookup, or an entry that is not found, leaves the name empty.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        name = found->pw_gecos != nullptr ? found->pw_gecos : "";
        // The full name is the gecos field up to its first comma; find returns npos without a
        // comma, so substr then keeps the whole field.
        name = name.substr(0, name.find(','));
        if (name.empty() && found->pw_name != nullptr)
            name = found->pw_name;
    }
    return name;
}

ExportResult exportAlbumPdf(const AlbumContents &album, const fs::path &target,
                            const ExportCallbacks &callbacks) {
    ExportResult result;
    const PageRun run{album, callbacks, result};
    run.reportProblems();
    output::PdfDocumentInfo info;
    info.title = album.title;
    info.author = documentAuthor();
    info.creator = "R57 Software";
    info.created = std::chrono::system_clock::now();
    output::PdfDocumentWriter pdf(target, info);
    // Every error message names the target file; when the writer reports no system error, EIO's
    // text is used instead.
    if (!pdf.ok()) {
        result.error =
            target.string() + ": " +
            std::generic_category().message(pdf.systemError() != 0 ? pdf.systemError() : EIO);
        return result;
    }
    for (std::size_t i = 0; i < album.pages.size(); ++i) {
        // done is the index of the page about to be handled, so the first call reports 0.
        if (!run.progress(static_cast<int>(i)))
            return cancelled(std::move(result));
        const PageRecord &page = album.pages[i];
        std::string problem;
        const std::optional<ComposedPageData> data = composedPage(album.folder, page, problem);
        if (!data) {
            run.skip("left out: " + problem);
            continue;
        }
        text::PlacedWords words;
        // Without a pageText callback, or when it returns nothing, the page gets an empty word
        // list and so no text layer.
        if (callbacks.pageText) {
            if (const std::optional<text::ScreenshotText> shot = callbacks.pageText(page))
                words = placedPageWords(page, *shot);
        }
        if (!pdf.addDeflatedPage(data->width, data->height, data->zlib,
                                 pageBookmark(result.pages + 1, page.captured), words)) {
            result.error =
                target.string() + ": " +
                std::generic_category().message(pdf.systemError() != 0 ? pdf.systemError() : EIO);
            return result;
        }
        ++result.pages;
    }
    // A PDF with no pages is never committed; this is reported as a failure.
    if (result.pages == 0) {
        result.error = "the album has no page that could be exported";
        return result;
    }
    if (!run.progress(run.total()))
        return cancelled(std::move(result));
    // commit is reached only after the final progress call, so a cancel at the end also leaves the
    // document uncommitted.
    if (!pdf.commit()) {
        result.error =
            target.string() + ": " +
            std::generic_category().message(pdf.systemError() != 0 ? pdf.systemError() : EIO);
        return result;
    }
    result.status = ExportStatus::Written;
    result.files.push_back(target);
    return result;
}

ExportResult exportAlbumImages(const AlbumContents &album, const fs::path &folder,
                               output::FileTypeCode type, const ExportCallbacks &callbacks) {
    ExportResult result;
    const PageRun run{album, callbacks, result};
    run.reportProblems();
    std::error_code code;
    // A failure here is not checked; a folder that could not be made shows up as the first page's
    // write error.
    fs::create_directories(folder, code);
    // Every file goes to a hidden name first and is renamed into place only
    // when all were written.
    std::vector<std::pair<fs::path, fs::path>> written;
    // Removes every hidden part file written so far; it is run on cancel, on a write failure and
    // on a rename failure.
    const auto discard = [&written] {
        std::error_code ignored;
        for (const auto &[part, final] : written)
            fs::remove(part, ignored);
    };
    // With 150 pages, names get three digits ("-001"); with 40, two ("-01"). The width is a
    // minimum, so a thousandth page would still print all four digits.
    const int digits = album.pages.size() >= 100 ? 3 : 2;
    const std::string extension = type == output::FileTypeCode::Png ? "png" : "jpg";
    for (std::size_t i = 0; i < album.pages.size(); ++i) {
        if (!run.progress(static_cast<int>(i))) {
            discard();
            return cancelled(std::move(result));
        }
        std::string problem;
        const std::optional<image::Raster> image = pageImage(album.folder, album.pages[i], problem);
        if (!image) {
            run.skip("left out: " + problem);
            continue;
        }
        char number[16];
        // Numbered by pages written, so skipped pages leave no gaps in the file names.
        std::snprintf(number, sizeof number, "%0*d", digits, result.pages + 1);
        const std::string name = album.name + "-" + number + "." + extension;
        // The leading dot hides the part file; its final name is only taken by the rename further
        // down.
        const fs::path part = folder / ("." + name + ".part");
        int systemError = 0;
        if (output::WriteRasterFile(part, *image, type, &systemError) != output::kWriteOk) {
            discard();
            result.error = (folder / name).string() + ": " +
                           std::generic_category().message(systemError != 0 ? systemError : EIO);
            return result;
        }
        // Each pair keeps the part file and the name it will be renamed to.
        written.emplace_back(part, folder / name);
        ++result.pages;
    }
    // With no page written there are no part files, so nothing needs discarding.
    if (result.pages == 0) {
        result.error = "the album has no page that could be exported";
        return result;
    }
    if (!run.progress(run.total())) {
        discard();
        return cancelled(std::move(result));
    }
    // Files are renamed in page order, and each one is added to result.files as soon as its rename
    // succeeds.
    for (const auto &[part, final] : written) {
        fs::rename(part, final, code);
        if (code) {
            discard();
            result.error = final.string() + ": " + code.message();
            return result;
        }
        result.files.push_back(final);
    }
    result.status = ExportStatus::Written;
    return result;
}

} // namespace r57::album
