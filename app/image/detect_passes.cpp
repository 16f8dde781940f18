/*
 * Passes over run-length masks for the mark detection, working on sorted, disjoint half-open runs:
 * closing short horizontal and vertical gaps, intersecting two masks, cutting runs where a
 * vertical mask stops covering them, and filtering by vertical and horizontal run length. Each
 * pass writes its output through RunMask::add and endRow, one row at a time from the top.
 * RowIntervals lets filterRuns gather removals out of row order and read them back per row.
 * PaintRing keeps the memory of the vertical fill at gap + 1 byte rows.
 */
#include "image/detect_passes.h"

#include <algorithm>
#include <cstring>

namespace r57::image::detect {
namespace {

// Intervals (row, begin, end) gathered in any order and handed out per row.
class RowIntervals {
public:
    explicit RowIntervals(int height) : m_height(height) {}
    void add(int row, int begin, int end) { m_items.push_back({row, {begin, end}}); }
    void addRows(int rowFirst, int rowLast, int begin, int end) {
        for (int y = rowFirst; y <= rowLast; ++y)
            add(y, begin, end);
    }

    // Groups by row (counting sort) and sorts each row by column.
    void finish() {
        // m_start[y + 1] first counts the items of row y; the prefix sums then turn the counts
        // into offsets, so row y occupies m_sorted[m_start[y], m_start[y + 1]).
        m_start.assign(static_cast<std::size_t>(m_height) + 1, 0);
        for (const Item &i : m_items)
            ++m_start[static_cast<std::size_t>(i.row) + 1];
        for (std::size_t y = 1; y < m_start.size(); ++y)
            m_start[y] += m_start[y - 1];
        m_sorted.resize(m_items.size());
        // next[y] is the write position for row y; it starts at the row's offset and moves forward
        // as items are placed.
        std::vector<std::size_t> next(m_start.begin(), m_start.end() - 1);
        for (const Item &i : m_items)
            m_sorted[next[static_cast<std::size_t>(i.row)]++] = i.run;
        for (int y = 0; y < m_height; ++y) {
            auto b = m_sorted.begin() +
                     static_cast<std::ptrdiff_t>(m_start[static_cast<std::size_t>(y)]);
            auto e = m_sorted.begin() +
                     static_cast<std::ptrdiff_t>(m_start[static_cast<std::size_t>(y) + 1]);
            if (e - b > 1)
                std::sort(b, e, [](Run a, Run c) { return a.begin < c.begin; });
        }
    }
    // Valid only after finish(); it returns the runs of row y sorted by begin.
    std::span<const Run> row(int y) const {
        return {m_sorted.data() + m_start[static_cast<std::size_t>(y)],
                m_sorted.data() + m_start[static_cast<std::size_t>(y) + 1]};
    }
    bool empty() const { return m_items.empty(); }

private:
    struct Item {
        int row;
        Run run;
    };
    int m_height;
    std::vector<Item> m_items;
    std::vector<std::size_t> m_start;
    std::vector<Run> m_sorted;
};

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
        // a is sorted, so d runs that end at or before the current run's start can never matter
        // again, and j only moves forward.
        while (j < d.size() && d[j].end <= x)
            ++j;
        std::size_t k = j;
        while (x < r.end) {
            if (k < d.size() && d[k].begin < r.end) {
                if (d[k].begin > x)
                    out.add({x, d[k].begin});
                // A d run may start before x, so x never moves back. For example, a = [2,10) and d
                // = [4,6) give [2,4) and then [6,10).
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
                // A run is joined to the current one when the gap before it is at most `gap`
                // columns, unless it starts in the last column; with gap 3, [0,5) and [8,10)
                // become [0,10).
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

// Rows that may still receive fills are kept as byte rows in a ring of
// gap + 1 rows; a row leaves the ring, as runs, once no later row can close
// a gap over it. Rows nothing was painted into are copied as runs directly,
// so a sparse mask costs only its runs.
class PaintRing {
public:
    // An empty slot has lo = width and hi = 0, which keeps the empty test in emit simple.
    PaintRing(int width, int rows)
        : m_width(width), m_rows(rows),
          m_bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows)),
          m_lo(static_cast<std::size_t>(rows), width), m_hi(static_cast<std::size_t>(rows), 0) {}

    void paint(int y, int begin, int end) {
        const std::size_t k = slot(y);
        std::memset(row(k) + begin, 1, static_cast<std::size_t>(end - begin));
        m_lo[k] = std::min(m_lo[k], begin);
        m_hi[k] = std::max(m_hi[k], end);
    }

    // Appends row y (its own runs united with what was painted) and clears it.
    void emit(int y, std::span<const Run> own, RunMask &out) {
        const std::size_t k = slot(y);
        // Nothing was painted into this row, so its own runs are copied unchanged.
        if (m_lo[k] >= m_hi[k]) {
            for (Run r : own)
                out.add(r);
            out.endRow();
            return;
        }
        std::uint8_t *b = row(k);
        int lo = m_lo[k], hi = m_hi[k];
        for (Run r : own) {
            // The row's own runs are marked as well, so the runs read back are the union of the
            // row and its fills.
            std::memset(b + r.begin, 1, static_cast<std::size_t>(r.end - r.begin));
            lo = std::min(lo, r.begin);
            hi = std::max(hi, r.end);
        }
        int x = lo;
        while (x < hi) {
            // memchr finds the next 1 and then the next 0, which bounds each output run without
            // testing every byte.
            const void *one = std::memchr(b + x, 1, static_cast<std::size_t>(hi - x));
            if (!one)
                break;
            const int start = static_cast<int>(static_cast<const std::uint8_t *>(one) - b);
            const void *zero = std::memchr(b + start, 0, static_cast<std::size_t>(hi - start));
            const int stop =
                zero ? static_cast<int>(static_cast<const std::uint8_t *>(zero) - b) : hi;
            out.add({start, stop});
            x = stop;
        }
        out.endRow();
        // Only the dirty range is cleared, which leaves the slot all zero for row y + rows.
        std::memset(b + lo, 0, static_cast<std::size_t>(hi - lo));
        m_lo[k] = m_width;
        m_hi[k] = 0;
    }

private:
    std::size_t slot(int y) const { return static_cast<std::size_t>(y % m_rows); }
    std::uint8_t *row(std::size_t k) {
        return m_bytes.data() + k * static_cast<std::size_t>(m_width);
    }

    int m_width;
    int m_rows;
    std::vector<std::uint8_t> m_bytes;
    std::vector<int> m_lo, m_hi;
};

RunMask fillVertical(const RunMask &mask, int gap) {
    const int w = mask.width();
    const int h = mask.height();
    // Clamping keeps the ring between 1 and h + 1 rows.
    gap = std::clamp(gap, 0, h);
    std::vector<int> last(static_cast<std::size_t>(w), -1); // last row with a 1, per column
    PaintRing ring(w, gap + 1);
    RunMask out(w, h);
    for (int y = 0; y < h; ++y) {
        for (Run r : mask.row(y)) {
            int x = r.begin;
            while (x < r.end) {
                const int above = last[static_cast<std::size_t>(x)];
                int x1 = x + 1;
                // Adjacent columns with the same last set row are handled as one span, so fills
                // are painted a span at a time.
                while (x1 < r.end && last[static_cast<std::size_t>(x1)] == above)
                    ++x1;
                // len counts the empty rows between two 1s in a column. With gap 2, 1s at rows 3
                // and 6 fill rows 4 and 5, while 1s at rows 3 and 7 leave the column unchanged.
                const int len = y - above - 1;
                if (above >= 0 && len >= 1 && len <= gap)
                    for (int f = above + 1; f < y; ++f)
                        ring.paint(f, x, x1);
                std::fill(last.begin() + x, last.begin() + x1, y);
                x = x1;
            }
        }
        // Row y - gap can receive no more fills: later closings reach back
        // at most gap rows.
        if (y - gap >= 0)
            ring.emit(y - gap, mask.row(y - gap), out);
    }
    // Emits the last rows that are still in the ring; with gap 0 this range is empty, because
    // every row was emitted inside the loop.
    for (int y = std::max(0, h - gap); y < h; ++y)
        ring.emit(y, mask.row(y), out);
    return out;
}

// Walks the two rows' runs together, keeping each overlap and then advancing past the run that
// ends first; it takes the size from a.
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

// For each run of h, only the leading part covered by the v run that contains the run's start is
// kept; a run whose start is not covered by v is dropped. Rows are treated as one continuous
// stream. If a cut run reaches the row end, a run starting at column 0 in the next row is its
// continuation and is dropped as well. For example, with width 10, row 0's [6,10) under v [6,8)
// keeps [6,8), and row 1's [0,4) is dropped.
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
            // A dropped continuation that also reaches the row end carries the cut on to the next
            // row.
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
        // The carry survives only if this row's last run reaches the row end.
        if (runs.empty() || runs.back().end != w)
            carry = false;
        out.endRow();
    }
    return out;
}

// First removes the parts of vertical runs, taken column by column, whose length falls outside
// [minSize, maxSize]; then drops any remaining horizontal run outside that range. Vertical runs
// that reach the bottom row never end in the loop and are kept. Horizontal runs that reach the
// right edge are kept whatever their length.
RunMask filterRuns(const RunMask &mask, int minSize, int maxSize) {
    const int w = mask.width();
    const int h = mask.height();
    // Per column: a vertical run ends where a 1 in row y - 1 meets a 0 in row y.
    std::vector<int> start(static_cast<std::size_t>(w), -1);
    RowIntervals removed(h);
    RunList ended;
    for (int y = 0; y < h; ++y) {
        auto cur = mask.row(y);
        if (y > 0) {
            ended.runs.clear();
            // Columns that were 1 in row y - 1 and are 0 in row y are the vertical runs ending at
            // row y - 1.
            appendDifference(ended, mask.row(y - 1), cur);
            for (Run r : ended.runs) {
                int x = r.begin;
                while (x < r.end) {
                    const int s = start[static_cast<std::size_t>(x)];
                    int x1 = x + 1;
                    while (x1 < r.end && start[static_cast<std::size_t>(x1)] == s)
                        ++x1;
                    // Worked example: a column with 1s at rows 4..6 ends at y = 7, so s = 4 and
                    // len = 3; with minSize 5, rows 4..6 of that column are removed.
                    const int len = y - s;
                    if (len < minSize || len > maxSize)
                        removed.addRows(s, y - 1, x, x1);
                    std::fill(start.begin() + x, start.begin() + x1, -1);
                    x = x1;
                }
            }
        }
        // A column that is 1 and has no open vertical run starts a new one at this row.
        for (Run r : cur)
            for (int x = r.begin; x < r.end; ++x)
                if (start[static_cast<std::size_t>(x)] < 0)
                    start[static_cast<std::size_t>(x)] = y;
    }
    removed.finish();
    RunMask out(w, h);
    RunList kept;
    for (int y = 0; y < h; ++y) {
        kept.runs.clear();
        // Each column of a row belongs to only one vertical run, so the removed intervals of a row
        // are disjoint, and finish() has sorted them, as appendDifference requires.
        appendDifference(kept, mask.row(y), removed.row(y));
        for (Run r : kept.runs) {
            const int len = r.end - r.begin;
            // Applies the length test to what is left of each run after the vertical removal.
            if (r.end < w && (len < minSize || len > maxSize))
                continue;
            out.add(r);
        }
        out.endRow();
    }
    return out;
}

} // namespace r57::image::detect
