#pragma once
// What the image window's source files share.
#include "image/geometry/projection_corners.h"

#include <QPoint>
#include <QString>

#include <string>

namespace r57::image {

inline QString text(const std::string &s) {
    return QString::fromStdString(s);
}

// The status line's progress bar counts in tenths.
inline constexpr int kProgressMax = 10;

inline QPoint toQPoint(Point p) {
    return {p.x, p.y};
}

} // namespace r57::image
