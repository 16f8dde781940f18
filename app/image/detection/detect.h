#pragma once
// Detection of the projected area from the four ring marks that the program
// shows at the corners of the projector monitor (conventions in
// board_image.h). The marks are found as blobs of mark colour, closed by
// gap filling, filtered by size and shape; the best-aligned four give the
// corners, which are then squared when nearly axis-parallel and moved out
// by the marks' inset.
#include "image/geometry/projection_corners.h"
#include "raster/raster.h"

namespace r57::image {

// Mark colour classes (MarkColourIndex).
enum MarkColour : int {
    kMarkDefault = 0,
    kMarkRed = 1,
    kMarkGreen = 2,
    kMarkBlue = 3,
    kMarkBlack = 4
};

// Examines `image` (the whitened board body). Returns 0 when the detection
// ran to its end, found or not (not found: corners all zero), -1 when it
// could not run (empty image, out of memory; corners all zero).
// `wideBoard`: the board's model variant is "W". `foundMarks`, when given,
// receives which marks were found as FoundMark bits (found_marks.h): all
// four with corners, a best guess when the corners stay zero, none when the
// detection could not run.
int Detect(const Raster &image, int markColourIndex, bool wideBoard, ProjectionCorners &corners,
           unsigned *foundMarks = nullptr);

} // namespace r57::image
