#pragma once
// The words text recognition finds on a projector screenshot, and the same words placed on the
// composed image. Plain records, any thread.
#include <array>
#include <string>
#include <vector>

namespace r57::text {

// An axis-parallel box in screenshot pixels, (x, y) its top-left.
struct WordBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const WordBox &, const WordBox &) = default;
};

struct RecognisedWord {
    std::string text; // UTF-8
    WordBox box;
    float confidence = 0; // 0 to 100, as the recogniser rates the word
    friend bool operator==(const RecognisedWord &, const RecognisedWord &) = default;
};

struct PointF {
    double x = 0;
    double y = 0;
};

// A word on the composed image: the corners of its box after the warp, in image pixels,
// top-left, top-right, bottom-right, bottom-left (the text runs from the first to the second).
struct PlacedWord {
    std::string text; // UTF-8
    std::array<PointF, 4> corners{};
};

using RecognisedWords = std::vector<RecognisedWord>;
using PlacedWords = std::vector<PlacedWord>;

// The words of one screenshot with its size, which their placement needs: what a capture keeps
// so that a later adjustment places them again without recognising again.
struct ScreenshotText {
    int width = 0;
    int height = 0;
    RecognisedWords words;
    friend bool operator==(const ScreenshotText &, const ScreenshotText &) = default;
};

} // namespace r57::text
