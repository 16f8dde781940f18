#include "platform/system/rewrite_check.h"

#include <algorithm>
#include <climits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace r57::platform {
namespace {

constexpr int kMaxLinks = 40;

bool inOwnGroups(gid_t group) {
    if (group == ::getegid()) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 &&
           std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// The class the kernel would pick for us (owner, group, others), without
// root's exemption from the bits.
bool modeGrantsWrite(const struct stat &st) {
    if (st.st_uid == ::geteuid()) {
        return (st.st_mode & S_IWUSR) != 0;
    }
    if (inOwnGroups(st.st_gid)) {
        return (st.st_mode & S_IWGRP) != 0;
    }
    return (st.st_mode & S_IWOTH) != 0;
}

// Where the link at `link` points, relative to the link's folder.
std::filesystem::path linkDestination(const std::filesystem::path &link) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
    if (length < 0 || static_cast<std::size_t>(length) >= text.size()) {
        return {};
    }
    text.resize(static_cast<std::size_t>(length));
    const std::filesystem::path destination(text);
    return destination.is_absolute() ? destination : link.parent_path() / destination;
}

} // namespace

RewriteCheck checkRewrite(const std::filesystem::path &file) {
    const uid_t self = ::geteuid();
    std::filesystem::path current = file;
    bool throughLink = false;
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0) {
            // A missing file of our own is simply created; the write reports
            // any other failure. At the end of a link, nothing is ours.
            return {throughLink ? RewriteVerdict::ForeignLink : RewriteVerdict::Allowed, current};
        }
        if (S_ISLNK(st.st_mode)) {
            const std::filesystem::path destination = linkDestination(current);
            if (st.st_uid != self || destination.empty()) {
                return {RewriteVerdict::ForeignLink, destination.empty() ? current : destination};
            }
            current = destination;
            throughLink = true;
            continue;
        }
        if (throughLink && st.st_uid != self) {
            return {RewriteVerdict::ForeignLink, current};
        }
        if (S_ISREG(st.st_mode) && !modeGrantsWrite(st)) {
            return {RewriteVerdict::ReadOnly, current};
        }
        return {RewriteVerdict::Allowed, current};
    }
    return {RewriteVerdict::ForeignLink, current};
}

} // namespace r57::platform
