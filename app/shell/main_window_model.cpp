/*
 * Keeps the main window's rules free of any widget: its start position, which background presses
 * drag it, the five mark colours and the two-step toggle of the marks. toggleMarksState works on
 * the shared working values and uses markColourForIndex to choose the colour.
 */
#include "main_window_model.h"

namespace r57::shell {

WindowPosition mainWindowPosition(int screenWidth, int screenHeight, int backgroundWidth) {
    const double w = screenWidth;
    const double h = screenHeight;
    // Example with a 1920x1080 screen and width 210: left = 1920 - int(210 + 96) = 1614, and top =
    // int(54) = 54.
    return {screenWidth - static_cast<int>(backgroundWidth + w * 0.05), static_cast<int>(h * 0.05)};
}

bool backgroundPressStartsDrag(int y) {
    return y <= 22;
}

std::optional<image::Rgb> markColourForIndex(int index) {
    switch (index) {
    case 0:
        return image::Rgb{255, 255, 255};
    case 1:
        return image::Rgb{255, 0, 0};
    case 2:
        return image::Rgb{0, 255, 0};
    case 3:
        return image::Rgb{0, 0, 255};
    case 4:
        return image::Rgb{0, 0, 0};
    default:
        return std::nullopt;
    }
}

// Two presses make a cycle. With MarkPhase set, the marks show in the indexed colour, or stay
// hidden when the index is out of range; otherwise they hide. Each press flips MarkPhase, and a
// hiding request carries the colour already kept.
std::optional<MarkerRequest> toggleMarksState(capture::WorkingValues &values) {
    if (!values.MarkClicksEnabled) {
        return std::nullopt;
    }
    values.MarksShown = true;
    if (values.MarkPhase) {
        if (const auto colour = markColourForIndex(values.MarkColourIndex)) {
            values.MarkColour = *colour;
        } else {
            values.MarksShown = false;
        }
        values.MarkPhase = false;
    } else {
        values.MarksShown = false;
        values.MarkPhase = true;
    }
    return MarkerRequest{values.MarksShown, values.MarkColour};
}

} // namespace r57::shell
