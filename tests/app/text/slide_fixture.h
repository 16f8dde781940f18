#pragma once
// A projector slide drawn with Qt's text rendering, with the box of every word it drew: what
// the recogniser should find, and where. Needs a QGuiApplication (slideApplication()).
#include "raster/raster.h"
#include "text/recognised_word.h"

#include <filesystem>
#include <string>
#include <vector>

namespace r57::text::test {

struct SlideLine {
    std::string text; // UTF-8; words split at spaces
    int x = 0;        // left end of the line
    int baseline = 0;
    int pixelSize = 40;
};

struct Slide {
    image::Raster image;
    ScreenshotText drawn; // every word with its drawn (tight) box; confidence 100
};

// Dark text on a light background with a coloured title band, as slides look.
Slide drawSlide(int width, int height, const std::vector<SlideLine> &lines);

// Writes the slide as a PNG; false when it could not.
bool writeSlidePng(const Slide &slide, const std::filesystem::path &file);

// Makes the application object the fonts need, once (offscreen platform).
void slideApplication();

} // namespace r57::text::test
