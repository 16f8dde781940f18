/*
 * Finds, lists and creates the albums kept under the data folder's albums directory, where
 * automatically made albums are named by their start date with an optional day sequence number.
 * dayAlbums parses and sorts those dated folders; listAlbums puts them first and appends other
 * visible folders by name, reading each through readAlbum. findAlbum resolves a folder name or a
 * unique title, currentAlbum returns or creates today's album, and startAlbum always creates a new
 * one with the next free sequence number. Creation relies on createAlbum failing with EEXIST when
 * another process has just made the same folder.
 */
#include "album/album_library.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <tuple>

namespace r57::album {

namespace fs = std::filesystem;

namespace {

// Local date as year, month and day; ten characters fit easily in the buffer.
std::string localDate(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// "2026-12-13" or "2026-12-13-4": the date and the day's sequence number.
std::optional<std::pair<std::string, int>> dayName(const std::string &name) {
    // Only the digit and dash positions are checked, not whether month or day are valid.
    if (name.size() < 10 || name[4] != '-' || name[7] != '-')
        return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
    if (name.size() == 10)
        return std::pair{name, 1};
    // At most 16 characters leaves up to five sequence digits, well inside std::stoi's range.
    if (name[10] != '-' || name.size() > 16)
        return std::nullopt;
    const std::string rest = name.substr(11);
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::pair{name.substr(0, 10), std::stoi(rest)};
}

// Album folders by the day they were started and their number that day.
std::vector<std::tuple<std::string, int, fs::path>> dayAlbums(const fs::path &albums) {
    std::vector<std::tuple<std::string, int, fs::path>> found;
    std::error_code error;
    for (const auto &entry : fs::directory_iterator(albums, error)) {
        if (!entry.is_directory(error))
            continue;
        if (const auto day = dayName(entry.path().filename().string()))
            found.emplace_back(day->first, day->second, entry.path());
    }
    // Tuples sort by the date text, which for this format is chronological, then by the sequence
    // as a number, so "-10" follows "-9", and finally by path.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

fs::path albumsFolder(const fs::path &dataFolder) {
    return dataFolder / "albums";
}

std::vector<AlbumSummary> listAlbums(const fs::path &albums) {
    std::vector<AlbumSummary> list;
    std::vector<fs::path> folders;
    std::error_code error;
    for (const auto &[day, sequence, folder] : dayAlbums(albums))
        folders.push_back(folder);
    // Folders made by hand or by a newer version, after the dated ones.
    std::vector<fs::path> others;
    for (const auto &entry : fs::directory_iterator(albums, error))
        if (entry.is_directory(error) && !dayName(entry.path().filename().string()) &&
            entry.path().filename().string().front() != '.')
            others.push_back(entry.path());
    std::sort(others.begin(), others.end());
    folders.insert(folders.end(), others.begin(), others.end());
    for (const fs::path &folder : folders) {
        if (const auto album = readAlbum(folder)) {
            // Damaged pages count: they are still there, to be mended or deleted.
            const auto damaged = std::count_if(album->problems.begin(), album->problems.end(),
                                               [](const PageProblem &p) { return p.number != 0; });
            list.push_back({album->name, album->title, album->created,
                            static_cast<int>(album->pages.size()) + static_cast<int>(damaged),
                            folder});
        }
    }
    return list;
}

std::optional<fs::path> findAlbum(const fs::path &albums, const std::string &name,
                                  std::string &error) {
    std::error_code code;
    // A folder name is tried first; names containing a slash, ".", or ".." are not looked up as
    // folders, so the match stays directly inside `albums`.
    if (!name.empty() && name.find('/') == std::string::npos && name != "." && name != ".." &&
        fs::is_directory(albums / name, code))
        return albums / name;
    std::vector<fs::path> matches;
    for (const AlbumSummary &album : listAlbums(albums))
        if (album.title == name)
            matches.push_back(album.folder);
    // Only a unique title is accepted, so an ambiguous name fails with an error instead of picking
    // one.
    if (matches.size() == 1)
        return matches.front();
    error = matches.empty() ? "no album named \"" + name + "\""
                            : "several albums are titled \"" + name + "\"; name one by its folder";
    return std::nullopt;
}

std::optional<fs::path> currentAlbum(const fs::path &albums,
                                     std::chrono::system_clock::time_point now,
                                     std::string &error) {
    const std::string today = localDate(now);
    const auto found = dayAlbums(albums);
    // Because the list is sorted, the last entry is the latest date; when that is today it is
    // today's highest sequence, for example the "-2" album rather than the first.
    if (!found.empty() && std::get<0>(found.back()) == today)
        return std::get<2>(found.back());
    // Two processes may start today's album at once: whoever creates the
    // folder first wins, the other takes it.
    const fs::path folder = albums / today;
    std::string why;
    if (createAlbum(folder, today, now, why))
        return folder;
    std::error_code code;
    // The loser of a creation race sees the folder already there and uses it, dropping
    // createAlbum's error.
    if (fs::is_directory(folder, code))
        return folder;
    error = why;
    return std::nullopt;
}

std::optional<fs::path> startAlbum(const fs::path &albums, const std::string &title,
                                   std::chrono::system_clock::time_point now, std::string &error) {
    const std::string today = localDate(now);
    // The new album takes the number after today's highest; with no album today it stays 1, giving
    // the bare date as name.
    int sequence = 1;
    for (const auto &[day, number, folder] : dayAlbums(albums))
        if (day == today)
            sequence = std::max(sequence, number + 1);
    for (int attempt = 0; attempt < 1000; ++attempt, ++sequence) {
        const std::string name = sequence == 1 ? today : today + "-" + std::to_string(sequence);
        std::error_code code;
        if (fs::exists(albums / name, code))
            continue;
        if (createAlbum(albums / name, title.empty() ? today : title, now, error))
            return albums / name;
        // EEXIST means another process took this name between the check and the mkdir, so the next
        // sequence number is tried; any other error ends the attempt.
        if (errno != EEXIST)
            return std::nullopt;
    }
    error = albums.string() + ": no free album name for " + today;
    return std::nullopt;
}

} // namespace r57::album
