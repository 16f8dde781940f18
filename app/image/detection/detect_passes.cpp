#include "image/detection/detect_passes.h"

#include "image/detection/bit_row.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace r57::image::detect {
namespace {

// A plain list of runs with the same add() as RunMask.
struct RunList {
    std::vector<Run> runs;
    void add(Run r) { runs.push_back(r); }
};

// Appends the union of two sorted lists of runs, joining touching runs.
template <class Out> void appendUnion(Out &out, std::span<const Run> a, std::span<const Run> b) {
    std::size_t i = 0, j = 0;
    bool open = false;
    Run cur;
    while (i < a.size() || j < b.size()) {
        Run r = (j >= b.size() || (i < a.size() && a[i].begin <= b[j].begin)) ? a[i++] : b[j++];
        if (open && r.begin <= cur.end) {
            cur.end = std::max(cur.end, r.end);
        } else {
            if (open)
                out.add(cur);
            cur = r;
            open = true;
        }
    }
    if (open)
        out.add(cur);
}

// Appends a minus d, where d's runs are disjoint from each other.
template <class Out>
void appendDifference(Out &out, std::span<const Run> a, std::span<const Run> d) {
    std::size_t j = 0;
    for (Run r : a) {
        int x = r.begin;
        while (j < d.size() && d[j].end <= x)
            ++j;
        std::size_t k = j;
        while (x < r.end) {
            if (k < d.size() && d[k].begin < r.end) {
                if (d[k].begin > x)
                    out.add({x, d[k].begin});
                x = std::max(x, d[k].end);
                ++k;
            } else {
                out.add({x, r.end});
                x = r.end;
            }
        }
    }
}

} // namespace

RunMask fillHorizontal(const RunMask &mask, int gap) {
    const int w = mask.width();
    RunMask out(w, mask.height());
    for (int y = 0; y < mask.height(); ++y) {
        auto runs = mask.row(y);
        if (!runs.empty()) {
            Run cur = runs[0];
            for (std::size_t i = 1; i < runs.size(); ++i) {
                const Run r = runs[i];
                if (r.begin - cur.end <= gap && r.begin <= w - 2) {
                    cur.end = r.end;
                } else {
                    out.add(cur);
                    cur = r;
                }
            }
            out.add(cur);
        }
        out.endRow();
    }
    return out;
}

// On packed rows: a 0 of column x in row e lies in a gap that closes
// within `gap` rows iff the gap began at some row s <= e (a 1 in s - 1, 0s
// from s to e) and the column has a 1 within rows s + 1 .. s + gap. That
// window's OR comes from per-block suffix and prefix ORs (blocks of `gap`
// rows), so each row costs a few word operations whatever the filled area.
RunMask fillVertical(const RunMask &mask, int gap) {
    const int w = mask.width();
    const int h = mask.height();
    gap = std::clamp(gap, 0, h);
    RunMask out(w, h);
    if (gap == 0) {
        for (int y = 0; y < h; ++y) {
            for (Run r : mask.row(y))
                out.add(r);
            out.endRow();
        }
        return out;
    }
    const std::size_t words = bitWords(w);
    auto at = [words](std::vector<std::uint64_t> &v, int y) {
        return v.data() + static_cast<std::size_t>(y) * words;
    };
    std::vector<std::uint64_t> bits(words * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        for (Run r : mask.row(y))
            setBits(at(bits, y), r.begin, r.end);
    // suffix[y]: OR of rows y .. the end of y's block (or the last row).
    std::vector<std::uint64_t> suffix(bits.size());
    for (int y = h - 1; y >= 0; --y) {
        const std::uint64_t *m = at(bits, y);
        std::uint64_t *s = at(suffix, y);
        if (y + 1 < h && (y + 1) % gap != 0) {
            const std::uint64_t *below = at(suffix, y + 1);
            for (std::size_t i = 0; i < words; ++i)
                s[i] = m[i] | below[i];
        } else {
            std::copy(m, m + words, s);
        }
    }
    std::vector<std::uint64_t> prefix(words), open(words), line(words);
    int prefixRow = -1; // prefix holds the OR from prefixRow's block start to prefixRow
    bool anyOpen = false;
    for (int e = 0; e < h; ++e) {
        const std::uint64_t *m = at(bits, e);
        const int a = e + 1;
        const int b = std::min(e + gap, h - 1);
        if (e > 0 && a < h) {
            while (prefixRow < b) {
                ++prefixRow;
                const std::uint64_t *r = at(bits, prefixRow);
                if (prefixRow % gap == 0)
                    std::copy(r, r + words, prefix.begin());
                else
                    for (std::size_t i = 0; i < words; ++i)
                        prefix[i] |= r[i];
            }
            const std::uint64_t *above = at(bits, e - 1);
            const std::uint64_t *sa = at(suffix, a);
            const bool twoBlocks = a / gap != b / gap;
            std::uint64_t any = 0;
            for (std::size_t i = 0; i < words; ++i) {
                const std::uint64_t window = twoBlocks ? (sa[i] | prefix[i]) : sa[i];
                open[i] = (open[i] & ~m[i]) | (above[i] & ~m[i] & window);
                any |= open[i];
            }
            anyOpen = any != 0;
        } else if (anyOpen) {
            // No row below can close a gap any more.
            std::fill(open.begin(), open.end(), 0);
            anyOpen = false;
        }
        if (!anyOpen) {
            for (Run r : mask.row(e))
                out.add(r);
        } else {
            for (std::size_t i = 0; i < words; ++i)
                line[i] = m[i] | open[i];
            appendBitRuns(line.data(), w, out);
        }
        out.endRow();
    }
    return out;
}

RunMask intersect(const RunMask &a, const RunMask &b) {
    RunMask out(a.width(), a.height());
    for (int y = 0; y < a.height(); ++y) {
        auto ra = a.row(y);
        auto rb = b.row(y);
        std::size_t i = 0, j = 0;
        while (i < ra.size() && j < rb.size()) {
            const int lo = std::max(ra[i].begin, rb[j].begin);
            const int hi = std::min(ra[i].end, rb[j].end);
            if (lo < hi)
                out.add({lo, hi});
            if (ra[i].end < rb[j].end)
                ++i;
            else
                ++j;
        }
        out.endRow();
    }
    return out;
}

RunMask clearWalk(const RunMask &h, const RunMask &v) {
    const int w = h.width();
    RunMask out(w, h.height());
    bool carry = false; // a cut run reaches the row end and goes on in the next row
    for (int y = 0; y < h.height(); ++y) {
        auto runs = h.row(y);
        auto vr = v.row(y);
        std::size_t j = 0;
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const Run r = runs[i];
            if (i == 0 && carry && r.begin == 0) {
                carry = r.end == w;
                continue;
            }
            carry = false;
            while (j < vr.size() && vr[j].end <= r.begin)
                ++j;
            const int firstClear = (j < vr.size() && vr[j].begin <= r.begin) ? vr[j].end : r.begin;
            if (firstClear >= r.end) {
                out.add(r);
            } else {
                if (firstClear > r.begin)
                    out.add({r.begin, firstClear});
                carry = r.end == w;
            }
        }
        if (runs.empty() || runs.back().end != w)
            carry = false;
        out.endRow();
    }
    return out;
}

RunMask filterRuns(const RunMask &mask, int minSize, int maxSize) {
    const int w = mask.width();
    const int h = mask.height();
    const std::size_t words = bitWords(w);
    auto at = [words](std::vector<std::uint64_t> &v, int y) {
        return v.data() + static_cast<std::size_t>(y) * words;
    };
    // Per column: a vertical run ends where a 1 in row y - 1 meets a 0 in row
    // y, and starts where a 0 in row y - 1 meets a 1 in row y; only those
    // edges are looked at. Removed pixels are gathered as packed rows.
    std::vector<int> start(static_cast<std::size_t>(w), -1);
    std::vector<std::uint64_t> removed;
    RunList edge;
    for (int y = 0; y < h; ++y) {
        auto cur = mask.row(y);
        if (y > 0) {
            edge.runs.clear();
            appendDifference(edge, mask.row(y - 1), cur);
            for (Run r : edge.runs) {
                int x = r.begin;
                while (x < r.end) {
                    const int s = start[static_cast<std::size_t>(x)];
                    int x1 = x + 1;
                    while (x1 < r.end && start[static_cast<std::size_t>(x1)] == s)
                        ++x1;
                    const int len = y - s;
                    if (len < minSize || len > maxSize) {
                        if (removed.empty())
                            removed.resize(words * static_cast<std::size_t>(h));
                        for (int f = s; f < y; ++f)
                            setBits(at(removed, f), x, x1);
                    }
                    std::fill(start.begin() + x, start.begin() + x1, -1);
                    x = x1;
                }
            }
        }
        edge.runs.clear();
        if (y > 0)
            appendDifference(edge, cur, mask.row(y - 1));
        else
            edge.runs.assign(cur.begin(), cur.end());
        for (Run r : edge.runs)
            std::fill(start.begin() + r.begin, start.begin() + r.end, y);
    }
    RunMask out(w, h);
    RunList kept;
    std::vector<std::uint64_t> line(words);
    for (int y = 0; y < h; ++y) {
        auto runs = mask.row(y);
        std::span<const Run> pieces = runs;
        if (!removed.empty() && !runs.empty()) {
            const std::uint64_t *rm = at(removed, y);
            std::uint64_t any = 0;
            for (std::size_t i = 0; i < words; ++i)
                any |= rm[i];
            if (any) {
                std::fill(line.begin(), line.end(), 0);
                for (Run r : runs)
                    setBits(line.data(), r.begin, r.end);
                for (std::size_t i = 0; i < words; ++i)
                    line[i] &= ~rm[i];
                kept.runs.clear();
                appendBitRuns(line.data(), w, kept);
                pieces = kept.runs;
            }
        }
        for (Run r : pieces) {
            const int len = r.end - r.begin;
            if (r.end < w && (len < minSize || len > maxSize))
                continue;
            out.add(r);
        }
        out.endRow();
    }
    return out;
}

} // namespace r57::image::detect
