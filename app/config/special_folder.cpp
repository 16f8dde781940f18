/*
 * Maps the two supported shell folder numbers to this system's documents and common data folders,
 * as path text without a trailing '/'.
 */
#include "config/special_folder.h"

#include "platform/system/folders.h"

namespace r57::config {
namespace {

// Only '/' is stripped, and a lone "/" is kept: "/home/u/Docs//" becomes "/home/u/Docs".
std::string withoutTrailingSeparator(const std::filesystem::path &folder) {
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

} // namespace

std::string GetSpecialFolderPath(int folder) {
    switch (folder) {
    case kCsidlPersonal:
        return withoutTrailingSeparator(platform::documentsFolder());
    case kCsidlCommonAppData:
        // With no common data folder the result is empty, the same as for an unknown number.
        if (const auto common = platform::commonDataFolder()) {
            return withoutTrailingSeparator(*common);
        }
        return {};
    default:
        return {};
    }
}

} // namespace r57::config
