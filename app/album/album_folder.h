#pragma once
// One album: a folder holding album.json (title, creation time, page order)
// and pages/NNNN/ (album_page.h). Any process may add pages at any time: a
// page takes the next free number by creating its folder exclusively, and
// joins the end of the album without album.json being rewritten. Changes to
// album.json (order, title) and deletions run under the album's FolderLock
// and replace files atomically. Fields and files this version does not know
// are kept. Plain functions, any thread.
#include "album/album_page.h"
#include "raster/raster.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace r57::album {

inline constexpr const char *kAlbumFile = "album.json";
inline constexpr const char *kPageFile = "page.json";

// A page listed in the album's order that could not be read.
struct PageProblem {
    int number = 0;
    std::string message; // names the file and what is wrong with it
};

struct AlbumContents {
    std::filesystem::path folder;
    std::string name;              // the folder's name
    std::string title;             // album.json's, else the folder's name
    std::string created;           // local time with offset; may be empty
    std::vector<PageRecord> pages; // in album order
    std::vector<PageProblem> problems;
    // Every page's number in album order, damaged ones in their place: the
    // positions movePage takes.
    std::vector<int> order;
    nlohmann::json document = nlohmann::json::object(); // album.json as read
};

// Reads the album; nothing when the folder is not there.
std::optional<AlbumContents> readAlbum(const std::filesystem::path &folder);

std::filesystem::path pageFolder(const std::filesystem::path &album, int number);

// One page's page.json; nothing, with `error` naming the file and what is
// wrong with it, when it is missing or damaged.
std::optional<PageRecord> readPage(const std::filesystem::path &album, int number,
                                   std::string &error);

// What a capture hands to its album.
struct NewPage {
    std::filesystem::path boardFile; // copied as received
    // Either a screenshot file, copied as it is, or pixels, written as PNG;
    // neither: a capture without a screenshot.
    std::filesystem::path screenshotFile;
    const image::Raster *screenshot = nullptr;
    image::BoardLoadOptions strips;
    image::ComposeSettings compose;
    image::ProjectionCorners detected;
    unsigned foundMarks = 0;
    std::optional<image::ProjectionLook> look;
    std::chrono::system_clock::time_point captured;
};

// The page of a composed capture: its settings, the marks found, where the
// projection went (when it was composed), the time now; the screenshot is
// left for the caller to give.
NewPage newPageFor(const image::ComposedScan &scan, const std::filesystem::path &boardFile);

// Writes the page and returns its number; nothing, with `error` set, when
// it could not be written (nothing of it is then left in the album).
std::optional<int> addPage(const std::filesystem::path &album, const NewPage &page,
                           std::string &error);

// Under the album's lock. False with `error` set when it failed.
bool deletePage(const std::filesystem::path &album, int number, std::string &error);
// Moves the page to `position` (0-based, clamped) in the album's order.
bool movePage(const std::filesystem::path &album, int number, int position, std::string &error);
bool setTitle(const std::filesystem::path &album, const std::string &title, std::string &error);
// Stores where the projection now is, after an adjustment by hand.
bool setPageLook(const std::filesystem::path &album, int number, const image::ProjectionLook &look,
                 std::string &error);

// Creates the album's folder and album.json; false when the folder exists.
bool createAlbum(const std::filesystem::path &folder, const std::string &title,
                 std::chrono::system_clock::time_point created, std::string &error);

} // namespace r57::album
