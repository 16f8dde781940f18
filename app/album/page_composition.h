#pragma once
// A page composed again from its files, as it was captured and then
// adjusted: what the image window opens and what an export writes. Calling
// thread; the files are read afresh each time.
#include "album/album_page.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace r57::album {

// The composition (the screenshot kept when `keep` says so). On a failure
// `code` is a load code and `problem` names the file and what is wrong.
image::ComposedScan composePage(const std::filesystem::path &album, const PageRecord &page,
                                image::Screenshot keep, std::string &problem);

// The image a save of the page would write: merged and scaled to the output
// size. Nothing, with `problem` set, when a file is missing or damaged.
std::optional<image::Raster> pageImage(const std::filesystem::path &album, const PageRecord &page,
                                       std::string &problem);

// The composed page kept in its folder (composed-<fingerprint>.png), so that
// a later export need not compose it again. The name follows everything the
// composition depends on, so an adjustment leaves the old file unused.
std::filesystem::path composedPageFile(const std::filesystem::path &album, const PageRecord &page);

// The image data of the kept composition, checked to inflate to exactly its
// rows; nothing when there is none or it is damaged.
struct ComposedPageData {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> zlib; // PNG-filtered rows, one zlib stream
};
std::optional<ComposedPageData> keptComposition(const std::filesystem::path &album,
                                                const PageRecord &page);

// Keeps a composition (and drops one kept for an earlier look). False when it
// could not be written; nothing depends on it.
bool keepComposition(const std::filesystem::path &album, const PageRecord &page,
                     const ComposedPageData &data);

// The kept composition, else the page composed from its files, deflated and
// kept for the next time; nothing, with `problem` set, when it could not be
// composed.
std::optional<ComposedPageData> composedPage(const std::filesystem::path &album,
                                             const PageRecord &page, std::string &problem);

// Reads the page and keeps its composition (composedPage): done after a
// capture, off the path to showing it, so that the first export finds every
// page composed. False when the page could not be read or composed.
bool keepPageComposition(const std::filesystem::path &album, int number);

} // namespace r57::album
