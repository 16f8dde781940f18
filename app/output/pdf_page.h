#pragma once
// What every PDF the program writes puts on a page: A4 landscape (842 x 595 points), one image
// scaled to fit in whole-percent steps and centred, its stream 8-bit RGB rows PNG-filtered
// (/Predictor 15) and deflated. Shared by the one-page and the many-page writer so that both
// place and declare the image alike. Any thread.
#include <array>

namespace r57::output {

inline constexpr int kPdfPageWidth = 842;
inline constexpr int kPdfPageHeight = 595;

// Where the image lands on the page, in points from the bottom left.
struct PdfPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Integer placement of an image of the given size on the A4 landscape page.
PdfPlacement pdfPlacement(int imageWidth, int imageHeight);

// A number entry of a PDF dictionary.
struct PdfNumberEntry {
    const char *key;
    int value;
};

// The image stream's /DecodeParms for rows of `width` pixels, in the order they are written.
std::array<PdfNumberEntry, 4> pdfImageDecodeParms(int width);

} // namespace r57::output
