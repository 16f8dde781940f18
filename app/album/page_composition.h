#pragma once
// A page composed again from its files, as it was captured and then
// adjusted: what the image window opens and what an export writes. Calling
// thread; the files are read afresh each time.
#include "album/album_page.h"

#include <filesystem>
#include <optional>
#include <string>

namespace r57::album {

// The composition (the screenshot kept when `keep` says so). On a failure
// `code` is a load code and `problem` names the file and what is wrong.
image::ComposedScan composePage(const std::filesystem::path &album, const PageRecord &page,
                                image::Screenshot keep, std::string &problem);

// The image a save of the page would write: merged and scaled to the output
// size. Nothing, with `problem` set, when a file is missing or damaged.
std::optional<image::Raster> pageImage(const std::filesystem::path &album, const PageRecord &page,
                                       std::string &problem);

} // namespace r57::album
