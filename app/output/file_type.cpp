/*
 * Maps output format codes to upper-case extensions, and a file name back to a format by its last
 * extension, compared without regard to case.
 */
#include "file_type.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace r57::output {

std::string_view fileTypeExtension(FileTypeCode type) {
    switch (type) {
    case FileTypeCode::Jpeg:
        return ".JPG";
    case FileTypeCode::Png:
        return ".PNG";
    default:
        return ".PDF";
    }
}

std::optional<FileTypeCode> fileTypeForName(std::string_view name) {
    // Searching for dots and slashes together keeps a dot in a directory name from counting: for
    // "a.b/c" the last hit is '/', so there is no format; "x.JPEG" lowers to ".jpeg".
    const auto dot = name.find_last_of("./");
    if (dot == std::string_view::npos || name[dot] != '.') {
        return std::nullopt;
    }
    std::string ext(name.substr(dot));
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    if (ext == ".jpg" || ext == ".jpeg") {
        return FileTypeCode::Jpeg;
    }
    if (ext == ".png") {
        return FileTypeCode::Png;
    }
    if (ext == ".pdf") {
        return FileTypeCode::Pdf;
    }
    return std::nullopt;
}

} // namespace r57::output
