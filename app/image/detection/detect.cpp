/*
 * Finds the projection corners in a board image. It builds a colour mask and closes its gaps,
 * filters it by run length, collects and filters candidate marks, then searches for a
 * quadrilateral, which is straightened and extended. An empty image or lack of memory returns -1;
 * otherwise the result is 0, whether or not corners were found. The outputs are reset at the
 * start. corners is written only when a quadrilateral is found, and foundMarks then gets
 * kFoundAllMarks, or partialMarks' value when none is found.
 */
#include "image/detection/detect.h"

#include "image/detection/detect_candidates.h"
#include "image/detection/detect_passes.h"
#include "image/detection/found_marks.h"

#include <new>

namespace r57::image {

int Detect(const Raster &image, int markColourIndex, bool wideBoard, ProjectionCorners &corners,
           unsigned *foundMarks) {
    using namespace detect;
    corners = {};
    if (foundMarks)
        *foundMarks = 0;
    if (image.empty())
        return -1;
    try {
        const DetectParams params = detectParams(image.height(), wideBoard);
        // Mark colour indices outside 1..4 use the default class.
        const bool coloured = markColourIndex >= 1 && markColourIndex <= 4;
        RunMask mark = buildMarkMask(image, coloured ? markColourIndex : kMarkDefault);
        {
            // h and v are both filled from the same mask with the wide gap; the block frees them
            // before run filtering.
            RunMask h = fillHorizontal(mark, params.wideGap);
            RunMask v = fillVertical(mark, params.wideGap);
            if (coloured) {
                mark = intersect(h, v);
                // The narrow pass: horizontal, then vertical over its result;
                // their OR is the vertical result, which contains its input.
                mark = fillVertical(fillHorizontal(mark, params.narrowGap), params.narrowGap);
            } else {
                // The default class keeps only the horizontal fills that clearWalk leaves within
                // v, intersected with v.
                mark = intersect(clearWalk(h, v), v);
            }
        }
        mark = filterRuns(mark, params.minSize, params.maxSize);
        CandidateSlots slots = collectCandidates(mark, params);
        filterCandidates(slots, params);
        ProjectionCorners found;
        if (!searchQuad(slots, params, found)) {
            if (foundMarks)
                *foundMarks = partialMarks(slots, params, image.width(), image.height());
            return 0;
        }
        straighten(found);
        extend(found);
        corners = found;
        if (foundMarks)
            *foundMarks = kFoundAllMarks;
        return 0;
    } catch (const std::bad_alloc &) {
        corners = {};
        if (foundMarks)
            *foundMarks = 0;
        return -1;
    }
}

} // namespace r57::image
