#pragma once
// The recognised words of a capture's screenshot placed where the composition lays the
// screenshot: through its warp quadrilateral, at its projection layer's position, in the merged
// image's pixels. Called again after every adjustment, the words follow the layer. Any thread.
#include "image/composition/composition.h"
#include "text/recognised_word.h"

namespace r57::output {

text::PlacedWords compositionWords(const text::ScreenshotText &shot,
                                   const image::Composition &composition);

} // namespace r57::output
