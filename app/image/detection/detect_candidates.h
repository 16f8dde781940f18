#pragma once
// Mark candidates and the search for the best rectangle of four marks.
// Internal to Detect; exposed for tests.
#include "image/detection/run_mask.h"
#include "image/geometry/projection_corners.h"

#include <array>

namespace r57::image::detect {

struct DetectParams {
    int wideGap = 0;
    int narrowGap = 0;
    int minSize = 0;
    int maxSize = 0;
    int horizontalSpacing = 0;
    int verticalSpacing = 0;
    int columnTolerance = 0;
    int rowTolerance = 0;
};

// The parameter set for an image of `height` rows (up to 1000 rows the
// smaller one); spacings reduced to five sixths unless the board is wide.
DetectParams detectParams(int height, bool wideBoard);

struct MarkCandidate {
    int left = 0;   // column of the background pixel left of the leftmost run
    int right = 0;  // column of the background pixel right of the rightmost run
    int top = 0;    // row of the first run
    int bottom = 0; // row of the last run
    int width = 0;  // longest run that went into it
    bool used() const { return left != 0 || width != 0; }
    friend bool operator==(const MarkCandidate &, const MarkCandidate &) = default;
};

inline constexpr std::size_t kCandidateSlots = 100;
using CandidateSlots = std::array<MarkCandidate, kCandidateSlots>;

// Scans the runs ended by a 0 in their row, top to bottom and left to right,
// into the 100 slots. A run that starts in column 0 has -1 as its start.
CandidateSlots collectCandidates(const RunMask &mask, const DetectParams &params);

// Frees the slots of candidates of the wrong size or shape.
void filterCandidates(CandidateSlots &slots, const DetectParams &params);

// Best-scoring rectangle of four candidates; false (corners untouched) when
// no combination qualifies. At most 100 combinations are scored.
bool searchQuad(const CandidateSlots &slots, const DetectParams &params,
                ProjectionCorners &corners);

// When no rectangle of four qualifies: which marks were most likely found,
// as FoundMark bits. The best-aligned three that pass the pair tests among
// themselves (opposite corners: right of and below each other), else two;
// a single candidate counts for the corner of its image quarter.
unsigned partialMarks(const CandidateSlots &slots, const DetectParams &params, int imageWidth,
                      int imageHeight);

// Squares a nearly axis-parallel area (each side within 2 %).
void straighten(ProjectionCorners &corners);

// Moves the corners out by 0.022 of the side edges, for the marks' inset.
void extend(ProjectionCorners &corners);

} // namespace r57::image::detect
