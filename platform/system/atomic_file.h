#pragma once
// Replacing a file's contents so that a failed write never destroys it:
// the bytes go to a temp file in the same folder, are flushed to disk, and
// the temp file is renamed over the target. Any thread.
#include <filesystem>
#include <string_view>
#include <system_error>

namespace r57::platform {

// Writes `bytes` as the new contents of `file` (created when missing; an
// existing file keeps its permissions; a symbolic link is followed).
// Returns the error of the step that failed; the old file is then untouched.
std::error_code replaceFileContents(const std::filesystem::path &file, std::string_view bytes);

} // namespace r57::platform
