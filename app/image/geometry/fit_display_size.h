#pragma once
// The size at which the image window shows a board image (conventions in
// board_image.h): the widest display of the image's aspect ratio that fits
// in 85 % of the screen less the window's frame.
namespace r57::image {

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size &, const Size &) = default;
};

// `ratio` is image height / width (for a wide board shown squeezed,
// height / (width x 0.75)).
Size FitDisplaySize(int screenWidth, int screenHeight, double ratio);

// Height / width of the loaded board image as the display shows it.
double displayAspectRatio(double loadedWidth, double loadedHeight, bool wideBoard,
                          bool aspectSqueezed);

} // namespace r57::image
