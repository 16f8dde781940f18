#pragma once
// Opening a file to read that may be anything a user names: a FIFO or a
// device would block the open (or never end), so only regular files are
// opened. Any thread.
#include <cstdio>
#include <filesystem>

namespace r57::platform {

// The file opened for binary reading, or null with errno set: EISDIR for a
// folder, EINVAL for anything else that is not a regular file, or the
// open's own error. Never blocks on the file's kind.
std::FILE *openRegularFile(const std::filesystem::path &path);

} // namespace r57::platform
