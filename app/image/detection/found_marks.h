#pragma once
// Which of the four ring marks a detection found (conventions in
// board_image.h), and how the image window and r57cli say which are missing.
#include <string>
#include <string_view>
#include <vector>

namespace r57::image {

// One bit per corner, in corner order.
enum FoundMark : unsigned {
    kFoundTopLeft = 1u,
    kFoundTopRight = 2u,
    kFoundBottomRight = 4u,
    kFoundBottomLeft = 8u,
    kFoundAllMarks = 15u
};

// "top-left", "top-right", "bottom-right", "bottom-left" for each corner
// whose bit is clear, in corner order.
std::vector<std::string_view> missingMarkNames(unsigned found);

// A sentence for the status line, empty when all four were found, such as
// "Top right mark not found: the default area is shown; drag the handles to
// fit" or "Top left and bottom right marks not found: ...".
std::string missingMarksSentence(unsigned found);

} // namespace r57::image
