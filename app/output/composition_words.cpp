/*
 * Places the screenshot's recognised words in merged-image pixels by one placeWords call, using
 * the composition's warp quadrilateral and projection position.
 */
#include "output/composition_words.h"

#include "text/word_placement.h"

namespace r57::output {

text::PlacedWords compositionWords(const text::ScreenshotText &shot,
                                   const image::Composition &composition) {
    return text::placeWords(
        shot.words, {shot.width, shot.height, composition.quad.p, composition.projectionPosition});
}

} // namespace r57::output
