#pragma once
// Generated output names: the first four characters of the model text, "_",
// the local date as "yymmdd_", a counter of at least two digits and the
// extension in capitals, e.g. R-57_240131_01.JPG. The counter is the lowest
// one free in the folder for that day and extension; it has no upper bound.
// Plain functions, any thread; they only read the folder.
#include "output/file_type.h"

#include <ctime>
#include <filesystem>
#include <string>
#include <string_view>

namespace r57::output {

// A bare file name (no folder). `now` is wall-clock seconds (Clock::wallSeconds);
// the date is taken in local time.
std::string MakeAutoFileName(std::string_view modelText, const std::filesystem::path &folder,
                             FileTypeCode type, std::time_t now);

// True when a file (not a folder) in `folder` with the type's extension has
// `candidate` as its name once converted to capitals. A missing or unreadable
// folder counts as free.
bool FileNameExists(const std::filesystem::path &folder, std::string_view candidate,
                    FileTypeCode type);

} // namespace r57::output
