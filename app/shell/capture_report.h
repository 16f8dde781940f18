#pragma once
// What a capture's end tells those who asked for it from outside the main
// window (the session bus): where the composed capture can be found, or
// why there is none, in the words the program showed.
#include "shell/board_workflows.h"

#include <string>

namespace r57::shell {

struct CaptureReport {
    bool composed = false;
    // Composed: the file the automatic save wrote, else the album page's
    // folder, else empty (only shown). Otherwise the messages shown, one a
    // line, or a sentence of its own when the capture showed none.
    std::string text{};
};

CaptureReport reportCapture(const CaptureEnding &ending);

} // namespace r57::shell
