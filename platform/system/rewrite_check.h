#pragma once
// Whether the program may rewrite a file it keeps for the user (its settings)
// on the user's behalf. Judged from owners and mode bits rather than
// access(), which lets root write anything: a file the user made read-only
// stays read-only when the program runs as root, and a link planted by
// someone else cannot steer a write into a file that is not the user's.
// Any thread.
#include <filesystem>

namespace r57::platform {

enum class RewriteVerdict {
    Allowed,
    // The file is a symbolic link, and the link, a link it leads through or
    // the file it ends at is not the running user's (or it ends at nothing).
    ForeignLink,
    // The file's mode bits give the running user no write permission.
    ReadOnly,
};

struct RewriteCheck {
    RewriteVerdict verdict = RewriteVerdict::Allowed;
    // Where the new bytes go: the file itself, or the end of its links.
    // Writing here rather than to the link keeps a link swapped after the
    // check from being followed.
    std::filesystem::path target;
};

// A file that does not exist yet may be created (its folder decides). A
// link is followed up to 40 times, as the kernel does.
RewriteCheck checkRewrite(const std::filesystem::path &file);

} // namespace r57::platform
