/*
 * Turns the run mask into corners: collectCandidates grows boxes from runs row by row,
 * filterCandidates frees those of the wrong size or shape, and searchQuad picks the best-aligned
 * rectangle of four. straighten and extend then adjust those corners in place. The slot array
 * carries the boxes between the steps; a freed slot is all zero and is skipped.
 */
#include "image/detection/detect_candidates.h"

#include <cstdlib>
#include <vector>

namespace r57::image::detect {

DetectParams detectParams(int height, bool wideBoard) {
    DetectParams p = height <= 1000 ? DetectParams{45, 5, 10, 40, 800, 600, 160, 120}
                                    : DetectParams{90, 10, 20, 80, 1600, 1200, 320, 240};
    // Integer scaling truncates: 800 and 600 become 666 and 500, and 1600 and 1200 become 1333 and
    // 1000.
    if (!wideBoard) {
        p.horizontalSpacing = p.horizontalSpacing * 5 / 6;
        p.verticalSpacing = p.verticalSpacing * 5 / 6;
    }
    return p;
}

CandidateSlots collectCandidates(const RunMask &mask, const DetectParams &params) {
    CandidateSlots slots{};
    std::size_t used = 0; // slots are only filled here, in order, so 0..used-1 are taken
    const int w = mask.width();
    for (int y = 0; y < mask.height(); ++y) {
        for (Run r : mask.row(y)) {
            if (r.end >= w)
                continue; // still open at the row's end
            // Boxes bound their pixels from outside: a run over pixels 10..19 gives start 9 and
            // end 20.
            const int start = r.begin - 1;
            const int end = r.end;
            const int length = r.end - r.begin;
            bool merged = false;
            // The run joins the first box that ends on the row above and whose closed span meets
            // [start, end]. So a box with left 20, whose pixels begin at 21, also takes the run
            // above.
            for (std::size_t s = 0; s < used; ++s) {
                MarkCandidate &c = slots[s];
                if (c.bottom + 1 != y)
                    continue;
                const bool overlap =
                    (start >= c.left && start <= c.right) || (end >= c.left && end <= c.right) ||
                    (c.left >= start && c.left <= end) || (c.right >= start && c.right <= end);
                if (!overlap)
                    continue;
                c.bottom = y;
                c.left = std::min(c.left, start);
                c.right = std::max(c.right, end);
                c.width = std::max(c.width, length);
                merged = true;
                break;
            }
            // Only a new slot is held to the size range. Once all 100 slots are taken, runs that
            // join no box are dropped.
            if (merged || used == kCandidateSlots)
                continue;
            if (length >= params.minSize && length <= params.maxSize)
                slots[used++] = {start, end, y, y, length};
        }
    }
    return slots;
}

void filterCandidates(CandidateSlots &slots, const DetectParams &params) {
    auto within = [&](int v) { return v >= params.minSize && v <= params.maxSize; };
    for (MarkCandidate &c : slots) {
        if (!c.used())
            continue;
        const int height = c.bottom - c.top;
        // The size tests come first and guard the division; height is one less than the rows
        // spanned. Width 20 with height 30 gives 66 and stays; with height 40 it gives 50 and is
        // freed.
        const bool keep = within(c.width) && within(height) && c.width * 100 / height >= 60 &&
                          c.width * 100 / height <= 140;
        if (!keep)
            c = {};
    }
}

bool searchQuad(const CandidateSlots &slots, const DetectParams &params,
                ProjectionCorners &corners) {
    std::vector<const MarkCandidate *> used;
    for (const MarkCandidate &c : slots)
        if (c.used())
            used.push_back(&c);
    const std::size_t n = used.size();
    // Pair tables: right[a * n + b] when b lies right of a, below[...] when b lies below a.
    std::vector<char> right(n * n), below(n * n);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = 0; b < n; ++b) {
            const MarkCandidate &A = *used[a];
            const MarkCandidate &B = *used[b];
            right[a * n + b] = std::abs(A.top - B.top) <= params.rowTolerance &&
                               B.left - A.left >= params.horizontalSpacing;
            below[a * n + b] = std::abs(A.left - B.left) <= params.columnTolerance &&
                               B.top - A.top >= params.verticalSpacing;
        }
    int scored = 0;
    long long best = 0;
    bool found = false;
    // j is top-left, k top-right, l bottom-right and i bottom-left; the pair tables prune each
    // loop before the next one is entered.
    for (std::size_t j = 0; j < n; ++j)
        for (std::size_t k = 0; k < n; ++k) {
            if (!right[j * n + k])
                continue;
            for (std::size_t l = 0; l < n; ++l) {
                if (!below[k * n + l])
                    continue;
                for (std::size_t i = 0; i < n; ++i) {
                    if (!right[i * n + l] || !below[j * n + i])
                        continue;
                    const MarkCandidate &J = *used[j], &K = *used[k], &L = *used[l], &I = *used[i];
                    // ratio is height over width in percent: tops 100 and 700 with J.left 100 and
                    // K.right 1000 give 66, which falls in the most favoured band, weight 10.
                    const int ratio = (I.top - J.top) * 100 / (K.right - J.left);
                    const int weight =
                        (ratio > 65 && ratio <= 85)                                     ? 10
                        : ((ratio > 50 && ratio <= 65) || (ratio > 85 && ratio <= 100)) ? 12
                                                                                        : 20;
                    const long long score = static_cast<long long>(weight) *
                                            (std::abs(J.top - K.top) + std::abs(K.left - L.left) +
                                             std::abs(I.top - L.top) + std::abs(J.left - I.left));
                    if (!found || score < best) {
                        best = score;
                        found = true;
                        corners.p = {Point{J.left, J.top}, Point{K.right, K.top},
                                     Point{L.right, L.bottom}, Point{I.left, I.bottom}};
                    }
                    // Equal scores keep the first. After 100 scored combinations the best so far
                    // is returned, so the result depends on the slots' scan order.
                    if (++scored == 100)
                        return true;
                }
            }
        }
    return found;
}

void straighten(ProjectionCorners &c) {
    auto &p = c.p;
    // Two percent of the top and left edges, truncated: an edge of 900 gives 18. An edge under 50
    // pixels gives 0, and the strict tests then never square.
    const int dx = (p[1].x - p[0].x) * 2 / 100;
    const int dy = (p[3].y - p[0].y) * 2 / 100;
    if (std::abs(p[0].x - p[3].x) < dx && std::abs(p[1].x - p[2].x) < dx &&
        std::abs(p[0].y - p[1].y) < dy && std::abs(p[2].y - p[3].y) < dy) {
        // The four lines read and write disjoint coordinates, so each copies an unchanged value
        // and their order does not matter.
        p[1].y = p[0].y;
        p[2].x = p[1].x;
        p[3].y = p[2].y;
        p[0].x = p[3].x;
    }
}

void extend(ProjectionCorners &c) {
    auto &p = c.p;
    // Corners move along the side edges only, so an axis-parallel area grows only vertically.
    // Corners 2 and 3 use the already moved 1 and 0: tops 100 and 1100 give p[0].y 78, then p[3].y
    // = 1100 + 0.022 * 1022, truncated to 1122.
    constexpr double k = 0.022;
    auto t = [](double v) { return static_cast<int>(v); }; // truncates toward zero
    p[0].x = t(p[0].x - k * (p[3].x - p[0].x));
    p[0].y = t(p[0].y - k * (p[3].y - p[0].y));
    p[1].x = t(p[1].x - k * (p[2].x - p[1].x));
    p[1].y = t(p[1].y - k * (p[2].y - p[1].y));
    p[2].x = t(p[2].x + k * (p[2].x - p[1].x));
    p[2].y = t(p[2].y + k * (p[2].y - p[1].y));
    p[3].x = t(p[3].x + k * (p[3].x - p[0].x));
    p[3].y = t(p[3].y + k * (p[3].y - p[0].y));
}

} // namespace r57::image::detect
