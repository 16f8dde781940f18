#pragma once
// An exclusive lock between processes (flock on a file in the folder), held
// while an album's shared file is read, changed and written back, so that the
// program and r57cli never undo each other's changes. Blocks until granted.
#include <filesystem>

namespace r57::album {

class FolderLock {
public:
    explicit FolderLock(const std::filesystem::path &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    // False when the lock file could not be opened or locked.
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace r57::album
