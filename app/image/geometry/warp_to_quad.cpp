#include "image/geometry/warp_to_quad.h"
#include "image/geometry/warp_to_quad_detail.h"

#include "image/pixels/resize.h"
#include "image/pixels/share_out.h"
#include "image/pixels/simd_clones.h"
#include "raster/image_limits.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

namespace r57::image {
namespace {

long long truncDiv(long long a, long long b) {
    return a / b;
} // C++ truncates toward zero

// trunc(d * i / n) stepped for i = 0, 1, 2, ...: q moves by `step` each time
// and by one more unit in d's direction whenever the remainder wraps.
struct IntStepper {
    IntStepper(long long d, int count)
        : step(static_cast<int>(d / count)), rem(static_cast<int>(std::llabs(d) % count)),
          dir(d < 0 ? -1 : 1), n(count) {}
    void next() {
        q += step;
        r += rem;
        if (r >= n) {
            r -= n;
            q += dir;
        }
    }
    int step, rem, dir, n;
    int q = 0, r = 0;
};

// A working pixel: R, G, B in the low three bytes; the top byte is 0 once
// the mapping wrote the pixel, 0xff before (so a blank band is one memset:
// white and unwritten).
using Cell = std::uint32_t;
constexpr Cell kUnwritten = 0xff000000u;

inline Cell cell(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return r | (static_cast<Cell>(g) << 8) | (static_cast<Cell>(b) << 16);
}
inline bool written(Cell c) {
    return (c & kUnwritten) == 0;
}

// Writes into a band of the working image: buffer row 0 holds working row
// `top`; only rows y0 .. y1 - 1 (those of the band inside the image) are
// written.
struct BandWriter {
    Cell *cells;
    std::size_t ws;
    int width; // of the working image
    long long top, y0, y1;
    bool fastLoops; // false: every row takes the checked loop

    std::size_t index(long long x, long long y) const {
        return ws * static_cast<std::size_t>(y - top) + static_cast<std::size_t>(x);
    }

    // A pixel and the one below it, each only where it falls in the band
    // and inside the working image.
    void putChecked(long long x, long long y, Cell c) {
        if (x < 0 || x >= width)
            return;
        for (long long yy = y; yy <= y + 1; ++yy)
            if (yy >= y0 && yy < y1)
                cells[index(x, yy)] = c;
    }

    // One source row: each pixel goes to (x, y) and (x, y + 1); a one-pixel
    // gap after the previous pixel of the row takes the previous colour.
    void mapRow(const std::uint8_t *s, int count, long long lx, long long ly, long long dx,
                long long dy, long long yMin, long long yMax) {
        IntStepper sx(dx, count), sy(dy, count);
        const long long endX = lx + dx * (count - 1) / count;
        const bool fast = fastLoops && std::min(lx, endX) >= 0 && std::max(lx, endX) < width &&
                          yMin >= y0 && yMax < y1;
        Cell prev = cell(s[0], s[1], s[2]);
        long long px = lx, py = ly;
        if (fast) {
            auto put = [&](long long x, long long y, Cell c) {
                Cell *q = cells + index(x, y);
                q[0] = c;
                q[ws] = c;
            };
            put(px, py, prev);
            int i = 1;
            if (std::endian::native == std::endian::little && sy.step == 0) {
                // The row moves by at most one working row per step: between
                // those steps only x moves, so the inner loop keeps the row
                // pointer and steps x alone.
                Cell *row = cells + index(0, py);
                while (i < count) {
                    // Steps left before y moves (sy's remainder wraps).
                    const long long still = sy.rem == 0 ? count : (sy.n - sy.r - 1) / sy.rem;
                    // The last pixel is read bytewise: four-byte loads read one
                    // byte past each pixel.
                    const int stop = static_cast<int>(std::min<long long>(count - 1, i + still));
                    sy.r += static_cast<int>((stop - i) * static_cast<long long>(sy.rem));
                    for (; i < stop; ++i) {
                        s += 3;
                        sx.next();
                        const long long x = lx + sx.q;
                        std::uint32_t word = 0;
                        std::memcpy(&word, s, 4);
                        const Cell c = word & 0xffffffu;
                        if (x == px + 2) {
                            const std::uint64_t pair = prev | (static_cast<std::uint64_t>(c) << 32);
                            std::memcpy(row + px + 1, &pair, 8);
                            std::memcpy(row + ws + px + 1, &pair, 8);
                        } else {
                            if (px + 1 < x) {
                                row[px + 1] = prev;
                                row[ws + px + 1] = prev;
                            }
                            row[x] = c;
                            row[ws + x] = c;
                        }
                        px = x;
                        prev = c;
                    }
                    if (i >= count)
                        break;
                    // A step that may move y (or the row's last pixel).
                    s += 3;
                    sx.next();
                    sy.next();
                    const long long x = lx + sx.q, y = ly + sy.q;
                    const Cell c = cell(s[0], s[1], s[2]);
                    if (px + 1 < x)
                        put(px + 1, py, prev);
                    put(x, y, c);
                    px = x;
                    py = y;
                    prev = c;
                    row = cells + index(0, py);
                    ++i;
                }
                return;
            }
            for (; i < count; ++i) {
                s += 3;
                sx.next();
                sy.next();
                const long long x = lx + sx.q, y = ly + sy.q;
                const Cell c = cell(s[0], s[1], s[2]);
                if (std::endian::native == std::endian::little && x == px + 2 && y == py) {
                    // The common step at twice the resolution: the gap cell and
                    // the new cell side by side, one 8-byte store per row.
                    const std::uint64_t pair = prev | (static_cast<std::uint64_t>(c) << 32);
                    Cell *q = cells + index(px + 1, y);
                    std::memcpy(q, &pair, 8);
                    std::memcpy(q + ws, &pair, 8);
                } else {
                    if (px + 1 < x)
                        put(px + 1, py, prev);
                    put(x, y, c);
                }
                px = x;
                py = y;
                prev = c;
            }
            return;
        }
        putChecked(px, py, prev);
        for (int i = 1; i < count; ++i) {
            s += 3;
            sx.next();
            sy.next();
            const long long x = lx + sx.q, y = ly + sy.q;
            const Cell c = cell(s[0], s[1], s[2]);
            if (px + 1 < x)
                putChecked(px + 1, py, prev);
            putChecked(x, y, c);
            px = x;
            py = y;
            prev = c;
        }
    }
};

// Fills each unwritten cell of buffer rows 1 .. rows that has written cells
// on both sides, left and right or above and below, with the colour of such
// a neighbour (and leaves it marked unwritten, so that only the mapping's
// own writes count as neighbours). Rows 0 and rows + 1 are context only.
void fillIsolatedHoles(Cell *cells, int w, int rows) {
    const std::size_t ws = static_cast<std::size_t>(w);
    constexpr int kBlock = 16;
    for (int y = 1; y <= rows; ++y) {
        Cell *row = cells + ws * static_cast<std::size_t>(y);
        const Cell *up = row - ws;
        const Cell *down = row + ws;
        int x = 0;
        while (x < w) {
            if (x + kBlock <= w) {
                Cell any = 0;
                for (int k = 0; k < kBlock; ++k)
                    any |= row[x + k];
                if (written(any)) { // the whole block was written
                    x += kBlock;
                    continue;
                }
            }
            const int end = std::min(w, x + kBlock);
            for (; x < end; ++x) {
                if (written(row[x]))
                    continue;
                if (x > 0 && x + 1 < w && written(row[x - 1]) && written(row[x + 1]))
                    row[x] = row[x - 1] | kUnwritten;
                else if (written(up[x]) && written(down[x]))
                    row[x] = up[x] | kUnwritten;
            }
        }
    }
}

// One output row of a 2 x 2 box average of working rows a and b.
R57_VECTOR_CLONES
void halveRow(const Cell *__restrict a, const Cell *__restrict b, std::uint8_t *__restrict o,
              int width) {
    const int pairs = width / 2;
    // In chunks: first whole 32-bit results (red and blue summed side by side
    // in 16-bit lanes, at most 4 * 255 + 2 each, so no lane carries into the
    // next), then packed to three bytes; both loops vectorise.
    constexpr int kChunk = 256;
    Cell sums[kChunk];
    for (int x0 = 0; x0 < pairs; x0 += kChunk) {
        const int n = std::min(kChunk, pairs - x0);
        constexpr Cell kRb = 0x00ff00ffu;
        for (int x = 0; x < n; ++x) {
            const Cell a0 = a[2 * x], a1 = a[2 * x + 1], b0 = b[2 * x], b1 = b[2 * x + 1];
            const Cell rb = (a0 & kRb) + (a1 & kRb) + (b0 & kRb) + (b1 & kRb) + 0x00020002u;
            const Cell g =
                ((a0 >> 8) & 255) + ((a1 >> 8) & 255) + ((b0 >> 8) & 255) + ((b1 >> 8) & 255) + 2;
            sums[x] = ((rb >> 2) & kRb) | ((g >> 2) << 8);
        }
        for (int x = 0; x < n; ++x) {
            o[3 * x] = static_cast<std::uint8_t>(sums[x]);
            o[3 * x + 1] = static_cast<std::uint8_t>(sums[x] >> 8);
            o[3 * x + 2] = static_cast<std::uint8_t>(sums[x] >> 16);
        }
        a += 2 * n;
        b += 2 * n;
        o += 3 * n;
    }
    if (width % 2)
        for (int ch = 0; ch < 3; ++ch) {
            const int sh = 8 * ch;
            o[ch] =
                static_cast<std::uint8_t>((((a[0] >> sh) & 255) + ((b[0] >> sh) & 255) + 1) >> 1);
        }
}

} // namespace

Raster WarpToQuad(const Raster &src, const std::array<Point, 4> &quad,
                  const WarpProgress &progress) {
    return detail::warpToQuad(src, quad, progress, detail::WarpRowLoops::Fastest);
}

namespace detail {

Raster warpToQuad(const Raster &src, const std::array<Point, 4> &quad, const WarpProgress &progress,
                  WarpRowLoops loops, WarpThreads threads) {
    const int W = src.width();
    const int H = src.height();
    if (src.empty())
        return {};
    std::array<Point, 4> p = quad;
    if (p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x) {
        Raster out = resize(src, p[1].x, p[3].y);
        if (progress)
            progress();
        return out;
    }
    auto span = [&](auto coord) {
        int lo = coord(p[0]), hi = lo;
        for (const Point &q : p) {
            lo = std::min(lo, coord(q));
            hi = std::max(hi, coord(q));
        }
        return static_cast<long long>(hi) - lo;
    };
    auto px = [](const Point &q) { return q.x; };
    auto py = [](const Point &q) { return q.y; };
    const long long unscaledW = span(px);
    const long long unscaledH = span(py);
    const bool scaled = unscaledW != 0 && unscaledH != 0;
    if (scaled) {
        for (Point &q : p) {
            q.x =
                2 * static_cast<int>(static_cast<double>(q.x) * W / static_cast<double>(unscaledW));
            q.y =
                2 * static_cast<int>(static_cast<double>(q.y) * H / static_cast<double>(unscaledH));
        }
    }
    const long long dw = span(px);
    const long long dh = span(py);
    if (dw <= 0 || dh <= 0 || !imageSizeAcceptable(unscaledW, unscaledH) ||
        dw * dh > 4 * kMaxImagePixels)
        return {};
    const int DW = static_cast<int>(dw);
    const int DH = static_cast<int>(dh);
    const std::size_t ws = static_cast<std::size_t>(DW);

    // Each source row's ends, and the rows of the working image it touches.
    struct RowEnds {
        long long lx, ly, rx, ry, yMin, yMax;
    };
    std::vector<RowEnds> rows(static_cast<std::size_t>(H));
    for (int j = 0; j < H; ++j) {
        RowEnds &e = rows[static_cast<std::size_t>(j)];
        e.lx = p[0].x + truncDiv(static_cast<long long>(p[3].x - p[0].x) * j, H);
        e.ly = p[0].y + truncDiv(static_cast<long long>(p[3].y - p[0].y) * j, H);
        e.rx = p[1].x + truncDiv(static_cast<long long>(p[2].x - p[1].x) * j, H);
        e.ry = p[1].y + truncDiv(static_cast<long long>(p[2].y - p[1].y) * j, H);
        const long long endY = e.ly + truncDiv((e.ry - e.ly) * (W - 1), W);
        e.yMin = std::min(e.ly, endY);
        e.yMax = std::max(e.ly, endY) + 1;
    }

    // The working image at twice the source's resolution is never held
    // whole: it is made band by band and halved straight away, which keeps
    // the work in the cache and the memory small. Around each band the
    // buffer has one row of context (for the hole filling) and a margin, so
    // that a skewed source row that crosses the band's edge is still written
    // without per-pixel clipping.
    constexpr int kBand = 256;
    constexpr int kMargin = 32;
    const int bufRows = kMargin + 1 + kBand + 1 + kMargin;
    using Cells = std::vector<Cell, RasterAllocator<Cell>>;
    Cells cells(ws * static_cast<std::size_t>(bufRows));
    Raster half((DW + 1) / 2, (DH + 1) / 2, Raster::Unfilled{}); // every row is halved into
    const int bands = (DH + kBand - 1) / kBand;
    const int progressRows = H / 10 + 1;
    int progressDone = 0;
    // Progress in tenths of the source rows mapped so far.
    const auto report = [&](int bandsDone) {
        if (!progress)
            return;
        const int mapped = static_cast<int>(
            std::min<long long>(H, static_cast<long long>(bandsDone) * kBand * H / DH));
        for (; (progressDone + 1) * progressRows <= mapped; ++progressDone)
            progress();
    };
    // The bands are independent: each is mapped into a buffer of its own
    // worker and halved into its own rows of `half`, so two threads share
    // them out. Only the calling thread reports progress.
    std::atomic<int> bandsDone{0};
    Cells helperCells;
    int workers = 1;
    if (threads == WarpThreads::Available && bands > 1 && std::thread::hardware_concurrency() > 1) {
        try {
            helperCells.resize(cells.size());
            workers = 2;
        } catch (const std::bad_alloc &) {
            // No memory for a second buffer: one thread does it all.
        }
    }
    shareOut(bands, workers, [&](int b, int worker) {
        Cells &buffer = worker == 0 ? cells : helperCells;
        const int top = b * kBand;
        const long long bufTop = static_cast<long long>(top) - 1 - kMargin;
        // Only the band and its two context rows are read back; the
        // margins just catch writes, so they need no clearing.
        std::memset(buffer.data() + ws * static_cast<std::size_t>(kMargin), 0xff,
                    ws * static_cast<std::size_t>(kBand + 2) * sizeof(Cell));
        BandWriter band{buffer.data(),
                        ws,
                        DW,
                        bufTop,
                        std::max<long long>(bufTop, 0),
                        std::min<long long>(bufTop + bufRows, DH),
                        loops == WarpRowLoops::Fastest};
        for (int j = 0; j < H; ++j) {
            const RowEnds &e = rows[static_cast<std::size_t>(j)];
            if (e.yMax < top - 1 || e.yMin > top + kBand)
                continue; // touches neither the band nor its context rows
            band.mapRow(src.row(j), W, e.lx, e.ly, e.rx - e.lx, e.ry - e.ly, e.yMin, e.yMax);
        }
        const int inner = std::min(kBand, DH - top);
        const std::size_t first = ws * static_cast<std::size_t>(kMargin); // upper context row
        fillIsolatedHoles(buffer.data() + first, DW, inner);
        for (int r = 0; r < inner; r += 2) {
            const Cell *a = buffer.data() + first + ws * static_cast<std::size_t>(1 + r);
            const Cell *b2 = r + 1 < inner ? a + ws : a;
            halveRow(a, b2, half.row((top + r) / 2), DW);
        }
        const int done = bandsDone.fetch_add(1) + 1;
        if (worker == 0)
            report(done);
    });
    Cells().swap(helperCells);
    report(bands);
    Cells().swap(cells);
    if (half.width() == unscaledW && half.height() == unscaledH)
        return half; // no copy
    return resize(half, static_cast<int>(unscaledW), static_cast<int>(unscaledH));
}

} // namespace detail

} // namespace r57::image
