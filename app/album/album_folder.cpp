/*
 * Stores an album as a folder of numbered page folders plus album.json, and reads it back as
 * AlbumContents. readAlbum reads album.json, takes the page folders that hold a page.json, orders
 * them by the album's saved order followed by unlisted pages, and records unreadable ones as
 * problems. addPage claims a page number by creating its folder exclusively, copies or encodes the
 * page's files, and writes page.json last, so readers ignore a page until it is complete. Edits to
 * album.json and deletions take the album's FolderLock and re-read the file under it, so two
 * processes do not overwrite each other's changes.
 */
#include "album/album_folder.h"

#include "album/folder_lock.h"
#include "output/atomic_file.h"
#include "output/png_encoder.h"
#include "platform/system/atomic_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace r57::album {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Files over 1 MiB are refused by size before any of them is read.
constexpr std::uintmax_t kLargestJson = 1024 * 1024;

fs::path pagesFolder(const fs::path &album) {
    return album / "pages";
}

// A page folder's number: four or more digits and nothing else.
std::optional<int> folderNumber(const std::string &name) {
    // The nine-digit cap keeps std::stoi within int range; "0012" gives 12, while "123" and "12a4"
    // are rejected.
    if (name.size() < 4 || name.size() > 9 ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(name);
}

// The numbers of the page folders, ascending.
std::vector<int> pageNumbers(const fs::path &album) {
    std::vector<int> numbers;
    std::error_code error;
    // A missing pages folder sets `error` and the loop does not run, so the result is empty.
    for (const auto &entry : fs::directory_iterator(pagesFolder(album), error)) {
        if (const auto number = folderNumber(entry.path().filename().string());
            number && entry.is_directory(error))
            numbers.push_back(*number);
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::optional<std::string> readSmallFile(const fs::path &file, std::string &error) {
    std::error_code code;
    // The size is checked before opening, so a huge file is never loaded.
    const auto size = fs::file_size(file, code);
    if (code) {
        error = file.string() + ": " + code.message();
        return std::nullopt;
    }
    if (size > kLargestJson) {
        error = file.string() + ": too large";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // The stream fails when the file could not be opened, for example after a race with a
    // deletion.
    if (!in) {
        error = file.string() + ": could not be read";
        return std::nullopt;
    }
    return text.str();
}

bool writeText(const fs::path &file, const std::string &text, std::string &error) {
    if (const std::error_code code = platform::replaceFileContents(file, text)) {
        error = file.string() + ": " + code.message();
        return false;
    }
    return true;
}

// album.json as a JSON object; a missing file is an empty object, a damaged
// one is an error (it is then never overwritten).
std::optional<json> readAlbumDocument(const fs::path &album, std::string &error) {
    const fs::path file = album / kAlbumFile;
    std::error_code code;
    // An error from exists also counts as a missing file, giving an empty object.
    if (!fs::exists(file, code))
        return json::object();
    const auto text = readSmallFile(file, error);
    if (!text)
        return std::nullopt;
    // Both a parse error and valid JSON that is not an object end at the same damaged message.
    try {
        json document = json::parse(*text);
        if (document.is_object())
            return document;
    } catch (const json::exception &) {
    }
    error = file.string() + ": damaged (not a JSON object)";
    return std::nullopt;
}

// The album's own order, then pages it does not list (added since), by number.
std::vector<int> effectiveOrder(const json &document, const std::vector<int> &present) {
    // With an order of [3, 1, 3, "x", 9] and present pages 1, 2 and 3, the result is 3, 1, 2: the
    // duplicate, the non-integer and the absent page are dropped, and page 2 is appended.
    std::vector<int> order;
    const auto it = document.find("order");
    if (it != document.end() && it->is_array()) {
        for (const json &item : *it) {
            if (!item.is_number_integer())
                continue;
            const int number = item.get<int>();
            // binary_search needs `present` sorted; pageNumbers sorts it and completePages keeps
            // that order.
            if (std::binary_search(present.begin(), present.end(), number) &&
                std::find(order.begin(), order.end(), number) == order.end())
                order.push_back(number);
        }
    }
    for (int number : present)
        if (std::find(order.begin(), order.end(), number) == order.end())
            order.push_back(number);
    return order;
}

// Numbers of the pages that are complete (page.json written).
std::vector<int> completePages(const fs::path &album) {
    // A page folder without page.json is one addPage is still writing or failed to finish, so it
    // is not part of the album.
    std::vector<int> complete;
    std::error_code error;
    for (int number : pageNumbers(album))
        if (fs::exists(pageFolder(album, number) / kPageFile, error))
            complete.push_back(number);
    return complete;
}

// Copies a file through an AtomicFile, so that it is on disk before the
// page that names it.
bool copyDurably(const fs::path &from, const fs::path &to, std::string &error) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        error = from.string() + ": " + std::generic_category().message(errno);
        return false;
    }
    platform::AtomicFile out(to);
    std::vector<char> buffer(256 * 1024);
    // The last read may fail at end of file yet still have filled part of the buffer; gcount is
    // written before the loop ends.
    while (out.ok() && in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        if (in.gcount() > 0)
            out.write(buffer.data(), static_cast<std::size_t>(in.gcount()));
    }
    // bad() is set only by a read error; plain end of file sets eof and fail, which is the normal
    // way out of the loop.
    if (in.bad()) {
        error = from.string() + ": could not be read";
        return false;
    }
    if (!out.commit()) {
        error = to.string() + ": " + std::generic_category().message(out.error());
        return false;
    }
    return true;
}

std::string lowerExtension(const fs::path &file) {
    // "Board.JPG" gives ".jpg"; an extension longer than eight characters or with other characters
    // gives "", so the copy is named just "board".
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext.size() > 8 ||
        ext.find_first_not_of(".abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos)
        return {};
    return ext;
}

// Creates the next free page folder; its number, or nothing.
std::optional<int> reservePageFolder(const fs::path &album, std::string &error) {
    std::error_code code;
    fs::create_directories(pagesFolder(album), code);
    const std::vector<int> numbers = pageNumbers(album);
    // Numbering starts after the highest existing folder; mkdir fails with EEXIST when another
    // process took the number first, and then the next number is tried, up to 1000 times.
    int number = numbers.empty() ? 1 : numbers.back() + 1;
    for (int attempt = 0; attempt < 1000; ++attempt, ++number) {
        const fs::path folder = pageFolder(album, number);
        if (::mkdir(folder.c_str(), 0755) == 0)
            return number;
        if (errno != EEXIST) {
            error = folder.string() + ": " + std::generic_category().message(errno);
            return std::nullopt;
        }
    }
    error = pagesFolder(album).string() + ": no free page number";
    return std::nullopt;
}

bool locked(const FolderLock &lock, const fs::path &album, std::string &error) {
    if (!lock.locked())
        error = (album / ".lock").string() + ": could not be locked";
    return lock.locked();
}

bool writeAlbumDocument(const fs::path &album, const json &document, std::string &error) {
    // Indented by two spaces and ended with a newline.
    return writeText(album / kAlbumFile, document.dump(2) + "\n", error);
}

// Reads album.json afresh under the album's lock, lets `change` edit it
// (false: nothing is written; it has set `error`) and writes it back.
bool changeAlbumDocument(const fs::path &album, std::string &error,
                         const std::function<bool(json &)> &change) {
    // The lock lives until the function returns, so the read, the change and the write all happen
    // under it.
    FolderLock lock(album);
    if (!locked(lock, album, error))
        return false;
    auto document = readAlbumDocument(album, error);
    // Short-circuits: nothing is written when the read fails or `change` returns false.
    return document && change(*document) && writeAlbumDocument(album, *document, error);
}

} // namespace

fs::path pageFolder(const fs::path &album, int number) {
    char name[16];
    // 7 becomes "0007"; a number above 9999 prints all its digits, which folderNumber still
    // accepts up to nine.
    std::snprintf(name, sizeof name, "%04d", number);
    return pagesFolder(album) / name;
}

std::optional<PageRecord> readPage(const fs::path &album, int number, std::string &error) {
    const fs::path file = pageFolder(album, number) / kPageFile;
    const auto text = readSmallFile(file, error);
    if (!text)
        return std::nullopt;
    // parsePageJson fills `error`, which is then wrapped with the file's name.
    auto page = parsePageJson(*text, number, error);
    if (!page)
        error = file.string() + ": damaged (" + error + ")";
    return page;
}

std::optional<AlbumContents> readAlbum(const fs::path &folder) {
    std::error_code code;
    if (!fs::is_directory(folder, code))
        return std::nullopt;
    AlbumContents album;
    album.folder = folder;
    album.name = folder.filename().string();
    album.title = album.name;
    std::string error;
    // A damaged album.json becomes problem number 0 and the document stays an empty object, so the
    // title falls back to the folder's name and the order to page numbers.
    if (auto document = readAlbumDocument(folder, error)) {
        album.document = std::move(*document);
    } else {
        album.problems.push_back({0, error});
    }
    const json &d = album.document;
    // An empty title string is ignored, like a missing one.
    if (const auto it = d.find("title"); it != d.end() && it->is_string() && !it->empty())
        album.title = it->get<std::string>();
    if (const auto it = d.find("created"); it != d.end() && it->is_string())
        album.created = it->get<std::string>();

    // Damaged pages keep their place in `order` even though only readable ones reach `pages`.
    album.order = effectiveOrder(d, completePages(folder));
    for (int number : album.order) {
        std::string why;
        if (auto page = readPage(folder, number, why))
            album.pages.push_back(std::move(*page));
        else
            album.problems.push_back({number, why});
    }
    return album;
}

NewPage newPageFor(const image::ComposedScan &scan, const fs::path &boardFile) {
    NewPage page;
    page.boardFile = boardFile;
    page.compose = scan.settings;
    page.detected = scan.detected;
    page.foundMarks = scan.foundMarks;
    // A scan that was not composed leaves `look` empty.
    if (scan.composed())
        page.look =
            image::ProjectionLook{scan.composition.quad.p, scan.composition.projectionPosition};
    page.captured = std::chrono::system_clock::now();
    return page;
}

std::optional<int> addPage(const fs::path &album, const NewPage &page, std::string &error) {
    const auto number = reservePageFolder(album, error);
    if (!number)
        return std::nullopt;
    const fs::path folder = pageFolder(album, *number);
    PageRecord record;
    record.number = *number;
    record.captured = localTimestamp(page.captured);
    record.boardFile = "board" + lowerExtension(page.boardFile);
    record.strips = page.strips;
    record.compose = page.compose;
    record.detected = page.detected;
    record.foundMarks = page.foundMarks;
    record.look = page.look;
    // The board's copy (mostly waiting for the disk) runs beside the
    // screenshot's encoding (mostly computing): the capture is shown sooner.
    std::string boardError;
    bool boardWritten = false;
    // The thread writes boardWritten and boardError by reference, so both are read only after the
    // join, and the join comes before every return, which std::thread requires.
    std::thread boardCopy(
        [&] { boardWritten = copyDurably(page.boardFile, folder / record.boardFile, boardError); });
    bool written = true;
    if (!page.screenshotFile.empty()) {
        record.screenshotFile = "screenshot" + lowerExtension(page.screenshotFile);
        written = copyDurably(page.screenshotFile, folder / record.screenshotFile, error);
    } else if (page.screenshot != nullptr && !page.screenshot->empty()) {
        record.screenshotFile = "screenshot.png";
        output::AtomicFileSink sink(folder / record.screenshotFile);
        written = sink.ok() && output::encodePngInBands(*page.screenshot, sink) && sink.commit();
        if (!written)
            error = (folder / record.screenshotFile).string() + ": " +
                    std::generic_category().message(sink.error() != 0 ? sink.error() : EIO);
    }
    boardCopy.join();
    // When both copies fail, the board's error replaces the screenshot's.
    if (!boardWritten) {
        written = false;
        error = boardError;
    }
    // page.json last: until it is there, the page is not part of the album.
    if (written)
        written = writeText(folder / kPageFile, pageJson(record), error);
    if (!written) {
        std::error_code ignored;
        // Removing the whole folder also frees its number for a later page.
        fs::remove_all(folder, ignored);
        return std::nullopt;
    }
    return number;
}

bool deletePage(const fs::path &album, int number, std::string &error) {
    FolderLock lock(album);
    if (!locked(lock, album, error))
        return false;
    const fs::path folder = pageFolder(album, number);
    std::error_code code;
    if (!fs::is_directory(folder, code)) {
        error = folder.string() + ": no such page";
        return false;
    }
    // Out of the folder's view first: a crash then leaves a hidden folder,
    // never half a page.
    std::random_device random;
    // The dot prefix and non-digit name keep pageNumbers from seeing the folder; the process id
    // and a random number keep two deletions of the same number from clashing.
    const fs::path doomed = album / "pages" /
                            (".deleted-" + folder.filename().string() + "-" +
                             std::to_string(::getpid()) + "-" + std::to_string(random()));
    fs::rename(folder, doomed, code);
    if (code) {
        error = folder.string() + ": " + code.message();
        return false;
    }
    // An error here is not reported: the page is already out of the album, and only a hidden
    // folder can remain.
    fs::remove_all(doomed, code);
    // The number is removed from the saved order, and album.json is rewritten only when something
    // was removed; effectiveOrder would skip a missing number anyway.
    if (auto document = readAlbumDocument(album, error)) {
        auto it = document->find("order");
        if (it != document->end() && it->is_array()) {
            json kept = json::array();
            for (const json &item : *it)
                if (!(item.is_number_integer() && item.get<int>() == number))
                    kept.push_back(item);
            if (kept.size() != it->size()) {
                *it = kept;
                writeAlbumDocument(album, *document, error);
            }
        }
    }
    // A failure to read or rewrite album.json is cleared: once the folder is gone, the deletion
    // counts as done.
    error.clear();
    return true;
}

bool movePage(const fs::path &album, int number, int position, std::string &error) {
    return changeAlbumDocument(album, error, [&](json &document) {
        // Damaged pages are included because they still have a page.json, matching the positions
        // in AlbumContents::order.
        std::vector<int> order = effectiveOrder(document, completePages(album));
        const auto it = std::find(order.begin(), order.end(), number);
        if (it == order.end()) {
            error = pageFolder(album, number).string() + ": no such page";
            return false;
        }
        order.erase(it);
        // After the page is taken out of four others, position 10 becomes 4 (the end) and -2
        // becomes 0.
        position = std::clamp(position, 0, static_cast<int>(order.size()));
        order.insert(order.begin() + position, number);
        // The whole effective order is stored, so pages that were only appended until now get a
        // fixed place.
        document["order"] = order;
        return true;
    });
}

bool setTitle(const fs::path &album, const std::string &title, std::string &error) {
    return changeAlbumDocument(album, error, [&](json &document) {
        document["title"] = title;
        return true;
    });
}

bool setPageLook(const fs::path &album, int number, const image::ProjectionLook &look,
                 std::string &error) {
    // Held across the read and the rewrite, so two adjustments of the same page do not interleave.
    FolderLock lock(album);
    if (!locked(lock, album, error))
        return false;
    auto page = readPage(album, number, error);
    if (!page)
        return false;
    page->look = look;
    return writeText(pageFolder(album, number) / kPageFile, pageJson(*page), error);
}

bool createAlbum(const fs::path &folder, const std::string &title,
                 std::chrono::system_clock::time_point created, std::string &error) {
    std::error_code code;
    // Only the parent is made with create_directories; the album folder itself goes through mkdir
    // so that an existing one fails with EEXIST, which the callers in album_library.cpp check.
    fs::create_directories(folder.parent_path(), code);
    if (::mkdir(folder.c_str(), 0755) != 0) {
        error = folder.string() + ": " + std::generic_category().message(errno);
        return false;
    }
    // Unlike addPage, this is the one place that writes the document's version and creation time.
    const json document = {{"version", 1}, {"title", title}, {"created", localTimestamp(created)}};
    return writeAlbumDocument(folder, document, error);
}

} // namespace r57::album
