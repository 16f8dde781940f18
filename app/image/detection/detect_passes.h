#pragma once
// The mask passes of the projection area detection, on run masks. Each pass
// equals the byte-mask pass it stands for; the tests hold them to a literal
// byte-mask reference. Internal to Detect; exposed for tests.
#include "image/detection/run_mask.h"
#include "raster/raster.h"

namespace r57::image::detect {

// Mark colour classes: 0 default (any pixel that is not near-white), 1 red,
// 2 green, 3 blue, 4 black. Any other value behaves like 0. A channel of
// exactly 190 satisfies neither "> 190" nor "< 190".
RunMask buildMarkMask(const Raster &image, int colourClass);

// Closes gaps of 1..gap zeros that lie between two 1s of a row. The last
// column is never examined, so a 1 there closes no gap.
RunMask fillHorizontal(const RunMask &mask, int gap);

// Closes gaps of 1..gap zeros that lie between two 1s of a column; every
// row is examined, the last included.
RunMask fillVertical(const RunMask &mask, int gap);

RunMask intersect(const RunMask &a, const RunMask &b);

// The default class's clearing walk: in storage order (rows joined end to
// start), each run of 1s in `h` is cut at its first pixel where `v` is 0,
// the rest of that run cleared.
RunMask clearWalk(const RunMask &h, const RunMask &v);

// Removes runs of 1s that are ended by a 0 and are shorter than minSize or
// longer than maxSize: first per column, then per row. Runs reaching the
// last row or column stay.
RunMask filterRuns(const RunMask &mask, int minSize, int maxSize);

} // namespace r57::image::detect
