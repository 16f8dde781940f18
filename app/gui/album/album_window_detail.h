#pragma once
// What the album window's source files share.
#include <QString>

#include <filesystem>
#include <string>

namespace r57::album {

inline QString text(const std::string &s) {
    return QString::fromStdString(s);
}

inline QString pathText(const std::filesystem::path &path) {
    return QString::fromStdString(path.string());
}

inline QString pagesText(int pages) {
    return pages == 1 ? QStringLiteral("1 page") : QStringLiteral("%1 pages").arg(pages);
}

} // namespace r57::album
