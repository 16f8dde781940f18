#pragma once
// The settings dialog's board-list button is sized to its caption by the
// Language setting, compared exactly (case matters).
#include <string_view>

namespace r57::config {

struct ButtonGeometry {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

ButtonGeometry boardListButtonGeometry(std::string_view language);

} // namespace r57::config
