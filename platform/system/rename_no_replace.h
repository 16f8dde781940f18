#pragma once
// Giving a finished file its final name only when no other file has that
// name yet: two writers that chose the same name at once (two captures in the
// same second, the program and r57cli) can't overwrite each other, and no
// reader ever sees the name on an incomplete file. Any thread.
#include <filesystem>
#include <system_error>

namespace r57::platform {

// Moves `from` to `to` in the same file system; fails with
// errc::file_exists, leaving both as they were, when `to` exists. Works
// where the file system lacks an atomic no-replace rename (FAT takes
// neither that nor hard links) by reserving `to` with an exclusive create.
std::error_code renameWithoutReplacing(const std::filesystem::path &from,
                                       const std::filesystem::path &to);

} // namespace r57::platform
