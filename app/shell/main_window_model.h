#pragma once
// The main window's rules, free of any window so that tests can drive them.
#include "capture/working_values.h"
#include "raster/raster.h"

#include <optional>

namespace r57::shell {

inline constexpr int MainWindowWidth = 210;
inline constexpr int MainWindowHeight = 82;

struct WindowPosition {
    int left = 0;
    int top = 0;
};

// The window's right edge sits 5 % of the screen width from the right edge,
// its top 5 % of the screen height from the top.
WindowPosition mainWindowPosition(int screenWidth, int screenHeight,
                                  int backgroundWidth = MainWindowWidth);

// A press on the background drags the window only in the strip at the top.
bool backgroundPressStartsDrag(int y);

// The colour of a mark colour choice: 0 white, 1 red, 2 green, 3 blue,
// 4 black; nothing for any other index.
std::optional<image::Rgb> markColourForIndex(int index);

struct MarkerRequest {
    bool show = false;
    image::Rgb colour;
};

// One press of the mark button: flips the phase and says what the marks
// should do; nothing while mark clicks are disabled.
std::optional<MarkerRequest> toggleMarksState(capture::WorkingValues &values);

} // namespace r57::shell
