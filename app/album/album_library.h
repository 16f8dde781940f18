#pragma once
// The albums under the data folder (albums/), one folder each, named for the
// day it was started ("2026-12-13", a second one that day "2026-12-13-2").
// The current album is the one started last, while it is from today; the
// first capture of a new day starts a new one. Plain functions, any thread.
#include "album/album_folder.h"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace r57::album {

std::filesystem::path albumsFolder(const std::filesystem::path &dataFolder);

struct AlbumSummary {
    std::string name;
    std::string title;
    std::string created;
    int pages = 0;
    std::filesystem::path folder;
};

// Every album, oldest first.
std::vector<AlbumSummary> listAlbums(const std::filesystem::path &albums);

// The album whose folder name, else whose title, is `name`; nothing with
// `error` set when none or several match.
std::optional<std::filesystem::path> findAlbum(const std::filesystem::path &albums,
                                               const std::string &name, std::string &error);

// The album captures go to at `now`, started when there is none from today.
std::optional<std::filesystem::path> currentAlbum(const std::filesystem::path &albums,
                                                  std::chrono::system_clock::time_point now,
                                                  std::string &error);

// A new album that becomes the current one; the title defaults to the date.
std::optional<std::filesystem::path> startAlbum(const std::filesystem::path &albums,
                                                const std::string &title,
                                                std::chrono::system_clock::time_point now,
                                                std::string &error);

} // namespace r57::album
