/*
 * Returns the board-list button's rectangle for the Language text; all three widths end at the
 * same right edge, 419 (279 + 140, 239 + 180, 344 + 75).
 */
#include "config/list_button_layout.h"

namespace r57::config {

ButtonGeometry boardListButtonGeometry(std::string_view language) {
    if (language == "ENGLISH") {
        return {279, 267, 140, 25};
    }
    if (language == "SIMPLIFIED CHINESE") {
        return {239, 267, 180, 25};
    }
    return {344, 267, 75, 25};
}

} // namespace r57::config
