#include "image/warp_to_quad.h"

#include "image/image_limits.h"
#include "image/resize.h"
#include "image/simd_clones.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// Writes into a band of the working image: buffer row 0 holds working row
// `top`; only rows y0 .. y1 - 1 (those of the band inside the image) are
// written.
struct BandWriter {
    std::uint8_t *pixels;
    std::uint8_t *marks;
    std::size_t ws;
    int width; // of the working image
    long long top, y0, y1;

    std::size_t index(long long x, long long y) const {
        return ws * static_cast<std::size_t>(y - top) + static_cast<std::size_t>(x);
    }

    // A pixel and the one below it, each only where it falls in the band
    // and inside the working image.
    void putChecked(long long x, long long y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        if (x < 0 || x >= width)
            return;
        for (long long yy = y; yy <= y + 1; ++yy) {
            if (yy < y0 || yy >= y1)
                continue;
            const std::size_t i = index(x, yy);
            pixels[3 * i] = r;
            pixels[3 * i + 1] = g;
            pixels[3 * i + 2] = b;
            marks[i] = 1;
        }
    }

    // One source row: each pixel goes to (x, y) and (x, y + 1); a one-pixel
    // gap after the previous pixel of the row takes the previous colour.
    void mapRow(const std::uint8_t *s, int count, long long lx, long long ly, long long dx,
                long long dy, long long yMin, long long yMax) {
        IntStepper sx(dx, count), sy(dy, count);
        const long long endX = lx + dx * (count - 1) / count;
        const bool fast =
            std::min(lx, endX) >= 0 && std::max(lx, endX) < width && yMin >= y0 && yMax < y1;
        std::uint8_t pr = s[0], pg = s[1], pb = s[2];
        long long px = lx, py = ly;
        if (fast) {
            auto put = [&](long long x, long long y, std::uint8_t r, std::uint8_t g,
                           std::uint8_t b) {
                const std::size_t i = index(x, y);
                std::uint8_t *q = pixels + 3 * i;
                q[0] = r;
                q[1] = g;
                q[2] = b;
                q[3 * ws] = r;
                q[3 * ws + 1] = g;
                q[3 * ws + 2] = b;
                marks[i] = 1;
                marks[i + ws] = 1;
            };
            put(px, py, pr, pg, pb);
            for (int i = 1; i < count; ++i) {
                s += 3;
                sx.next();
                sy.next();
                const long long x = lx + sx.q, y = ly + sy.q;
                const std::uint8_t r = s[0], g = s[1], b = s[2];
                if (px + 1 < x)
                    put(px + 1, py, pr, pg, pb);
                put(x, y, r, g, b);
                px = x;
                py = y;
                pr = r;
                pg = g;
                pb = b;
            }
            return;
        }
        putChecked(px, py, pr, pg, pb);
        for (int i = 1; i < count; ++i) {
            s += 3;
            sx.next();
            sy.next();
            const long long x = lx + sx.q, y = ly + sy.q;
            const std::uint8_t r = s[0], g = s[1], b = s[2];
            if (px + 1 < x)
                putChecked(px + 1, py, pr, pg, pb);
            putChecked(x, y, r, g, b);
            px = x;
            py = y;
            pr = r;
            pg = g;
            pb = b;
        }
    }
};

// Fills each unwritten pixel of buffer rows 1 .. rows that has written
// pixels on both sides, left and right or above and below, with the colour
// of such a neighbour. Buffer rows 0 and rows + 1 are context only.
void fillIsolatedHoles(std::uint8_t *pixels, const std::uint8_t *marks, int w, int rows) {
    const std::size_t ws = static_cast<std::size_t>(w);
    constexpr std::uint64_t kAllWritten = 0x0101010101010101ull;
    for (int y = 1; y <= rows; ++y) {
        const std::uint8_t *m = marks + ws * static_cast<std::size_t>(y);
        const std::uint8_t *up = m - ws;
        const std::uint8_t *down = m + ws;
        std::uint8_t *row = pixels + 3 * ws * static_cast<std::size_t>(y);
        int x = 0;
        while (x < w) {
            if (x + 8 <= w) {
                std::uint64_t word;
                std::memcpy(&word, m + x, 8);
                if (word == kAllWritten) {
                    x += 8;
                    continue;
                }
            }
            if (!m[x]) {
                const std::uint8_t *from = nullptr;
                if (x > 0 && x + 1 < w && m[x - 1] && m[x + 1])
                    from = row + 3 * static_cast<std::size_t>(x - 1);
                else if (up[x] && down[x])
                    from = row - 3 * ws + 3 * static_cast<std::size_t>(x);
                if (from)
                    std::memcpy(row + 3 * static_cast<std::size_t>(x), from, 3);
            }
            ++x;
        }
    }
}

// One output row of a 2 x 2 box average of rows a and b.
R57_VECTOR_CLONES
void halveRow(const std::uint8_t *a, const std::uint8_t *b, std::uint8_t *o, int width) {
    const int pairs = width / 2;
    for (int x = 0; x < pairs; ++x, a += 6, b += 6, o += 3) {
        o[0] = static_cast<std::uint8_t>((a[0] + a[3] + b[0] + b[3] + 2) >> 2);
        o[1] = static_cast<std::uint8_t>((a[1] + a[4] + b[1] + b[4] + 2) >> 2);
        o[2] = static_cast<std::uint8_t>((a[2] + a[5] + b[2] + b[5] + 2) >> 2);
    }
    if (width % 2) {
        o[0] = static_cast<std::uint8_t>((a[0] + b[0] + 1) >> 1);
        o[1] = static_cast<std::uint8_t>((a[1] + b[1] + 1) >> 1);
        o[2] = static_cast<std::uint8_t>((a[2] + b[2] + 1) >> 1);
    }
}

} // namespace

Raster WarpToQuad(const Raster &src, const std::array<Point, 4> &quad,
                  const WarpProgress &progress) {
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
    constexpr int kBand = 64;
    constexpr int kMargin = 32;
    const int bufRows = kMargin + 1 + kBand + 1 + kMargin;
    std::vector<std::uint8_t> pixels(3 * ws * static_cast<std::size_t>(bufRows));
    std::vector<std::uint8_t> marks(ws * static_cast<std::size_t>(bufRows));
    Raster half((DW + 1) / 2, (DH + 1) / 2);
    const int progressRows = H / 10 + 1;
    int progressDone = 0;
    for (int top = 0; top < DH; top += kBand) {
        const long long bufTop = static_cast<long long>(top) - 1 - kMargin;
        std::memset(pixels.data(), 255, pixels.size());
        std::memset(marks.data(), 0, marks.size());
        BandWriter band{pixels.data(),
                        marks.data(),
                        ws,
                        DW,
                        bufTop,
                        std::max<long long>(bufTop, 0),
                        std::min<long long>(bufTop + bufRows, DH)};
        for (int j = 0; j < H; ++j) {
            const RowEnds &e = rows[static_cast<std::size_t>(j)];
            if (e.yMax < top - 1 || e.yMin > top + kBand)
                continue; // touches neither the band nor its context rows
            band.mapRow(src.row(j), W, e.lx, e.ly, e.rx - e.lx, e.ry - e.ly, e.yMin, e.yMax);
        }
        const int inner = std::min(kBand, DH - top);
        const std::size_t first = ws * static_cast<std::size_t>(kMargin); // the upper context row
        fillIsolatedHoles(pixels.data() + 3 * first, marks.data() + first, DW, inner);
        for (int r = 0; r < inner; r += 2) {
            const std::uint8_t *a =
                pixels.data() + 3 * (first + ws * static_cast<std::size_t>(1 + r));
            const std::uint8_t *b = r + 1 < inner ? a + 3 * ws : a;
            halveRow(a, b, half.row((top + r) / 2), DW);
        }
        // Progress in tenths of the source rows mapped so far.
        if (progress) {
            const int mapped = static_cast<int>(
                std::min<long long>(H, static_cast<long long>(top + kBand) * H / DH));
            for (; (progressDone + 1) * progressRows <= mapped; ++progressDone)
                progress();
        }
    }
    std::vector<std::uint8_t>().swap(pixels);
    std::vector<std::uint8_t>().swap(marks);
    return resize(half, static_cast<int>(unscaledW), static_cast<int>(unscaledH));
}

} // namespace r57::image
