/*
 * Guesses which marks were seen when no rectangle of four qualifies. partialMarks tries each set
 * of three corner roles, then each set of two, and runs a depth-first PartialSearch over the
 * candidates for each set. Every new pick must pass the pair test against all earlier picks, and
 * the lowest summed misalignment wins. Failing both, a lone candidate is placed by its image
 * quarter.
 */
#include "image/detection/detect_candidates.h"
#include "image/detection/found_marks.h"

#include <array>
#include <cstdlib>
#include <vector>

namespace r57::image::detect {
namespace {

struct PartialSearch {
    const std::vector<const MarkCandidate *> &used;
    const DetectParams &params;
    // Roles are corner indices 0 top-left, 1 top-right, 2 bottom-right and 3 bottom-left, stored
    // ascending; pick[d] holds the candidate for roles[d].
    std::array<int, 4> roles{};
    int roleCount = 0;
    std::array<const MarkCandidate *, 4> pick{};
    bool found = false;
    long long best = 0;

    // The pair test of two roles (a < b), as the full search makes it for
    // neighbours; opposite corners must lie right of and below each other.
    // `cost` is the misalignment, as the full search scores it.
    bool fits(int a, const MarkCandidate &A, int b, const MarkCandidate &B, long long &cost) const {
        const DetectParams &p = params;
        auto rightOf = [&](const MarkCandidate &L, const MarkCandidate &R) {
            // Cost is added even when the test fails, but the failed pick is discarded along with
            // it. Diagonal pairs add no cost, and unlike searchQuad no aspect weight is applied.
            cost += std::abs(L.top - R.top);
            return std::abs(L.top - R.top) <= p.rowTolerance &&
                   R.left - L.left >= p.horizontalSpacing;
        };
        auto below = [&](const MarkCandidate &T, const MarkCandidate &D) {
            cost += std::abs(T.left - D.left);
            return std::abs(T.left - D.left) <= p.columnTolerance &&
                   D.top - T.top >= p.verticalSpacing;
        };
        switch (a * 4 + b) {
        case 0 * 4 + 1:
            return rightOf(A, B);
        case 1 * 4 + 2:
            return below(A, B);
        case 2 * 4 + 3:
            return rightOf(B, A);
        case 0 * 4 + 3:
            return below(A, B);
        case 0 * 4 + 2:
            return B.left - A.left >= p.horizontalSpacing && B.top - A.top >= p.verticalSpacing;
        default: // 1, 3: top-right and bottom-left
            return A.left - B.left >= p.horizontalSpacing && B.top - A.top >= p.verticalSpacing;
        }
    }

    void search(int depth, long long cost) {
        // The depth >= 4 test keeps pick's index in range whatever roleCount holds.
        if (depth >= roleCount || depth >= 4) {
            if (!found || cost < best) {
                found = true;
                best = cost;
            }
            return;
        }
        for (const MarkCandidate *c : used) {
            long long added = 0;
            bool ok = true;
            // Roles are ascending, so the earlier pick always has the smaller role, as fits
            // requires.
            for (int d = 0; d < depth && ok; ++d)
                ok = fits(roles[static_cast<std::size_t>(d)], *pick[static_cast<std::size_t>(d)],
                          roles[static_cast<std::size_t>(depth)], *c, added);
            if (!ok)
                continue;
            pick[static_cast<std::size_t>(depth)] = c;
            search(depth + 1, cost + added);
        }
    }
};

} // namespace

unsigned partialMarks(const CandidateSlots &slots, const DetectParams &params, int imageWidth,
                      int imageHeight) {
    std::vector<const MarkCandidate *> used;
    for (const MarkCandidate &c : slots)
        if (c.used())
            used.push_back(&c);
    // Any qualifying three beats every two, whatever their costs.
    for (int size : {3, 2}) {
        unsigned bestMask = 0;
        long long bestCost = 0;
        for (unsigned mask = 1; mask < kFoundAllMarks; ++mask) {
            PartialSearch s{used, params};
            // Bit r of mask selects role r, and the winning mask is returned as it stands as
            // FoundMark bits.
            for (int r = 0; r < 4; ++r)
                if (mask & (1u << r))
                    s.roles[static_cast<std::size_t>(s.roleCount++)] = r;
            if (s.roleCount != size)
                continue;
            s.search(0, 0);
            // A strict less-than keeps the lower mask among equal costs.
            if (s.found && (bestMask == 0 || s.best < bestCost)) {
                bestMask = mask;
                bestCost = s.best;
            }
        }
        if (bestMask != 0)
            return bestMask;
    }
    // A lone candidate is taken for the mark of the image quarter it lies in;
    // among several unrelated ones no mark can be told from handwriting.
    if (used.size() != 1)
        return 0;
    const MarkCandidate &c = *used[0];
    // Centres are compared with the image halves: a box over columns 1500..1530 in an image 1920
    // wide has centre 1515, which is not below 960, so it counts as right.
    const bool left = (c.left + c.right) / 2 < imageWidth / 2;
    const bool top = (c.top + c.bottom) / 2 < imageHeight / 2;
    if (top)
        return left ? kFoundTopLeft : kFoundTopRight;
    return left ? kFoundBottomLeft : kFoundBottomRight;
}

} // namespace r57::image::detect
