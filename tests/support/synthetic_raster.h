#pragma once
// Synthetic rasters for the tests and benchmarks: textures, noise, paper,
// a smooth test card, and the ring marks the marker display projects.
#include "raster/raster.h"

namespace r57::testing {

// A deterministic, textured raster: every channel varies in x and y.
image::Raster makePattern(int width, int height, unsigned seed = 1);

// Scanned paper: near-white with a little noise, every channel above 200.
image::Raster makePaper(int width, int height, unsigned seed = 7);

// Every byte random (Mersenne twister from seed): nothing compresses.
image::Raster noise(int width, int height, unsigned seed);

// Smooth gradients in all three channels with a dark square in the upper
// left third, whose edges show blocking and misplaced planes.
image::Raster gradientPattern(int width, int height);

// The colour of a mark's ring for the detection's colour classes 0 to 4.
image::Rgb markColour(int colourClass);

// A ring mark as the marker display draws it: a ring of width `ring` in the
// mark colour inside a `size` x `size` box, with one-pixel outlines (dark,
// or white around a black mark). Inside and outside stay paper.
void drawMark(image::Raster &r, int left, int top, int size, int ring, int colourClass);

// Marks at the corners of a projected screen whose outer box is
// (left, top) - (right, bottom), as the marker display places them.
void drawMarks(image::Raster &r, int left, int top, int right, int bottom, int size, int ring,
               int colourClass, int inset);

} // namespace r57::testing
