#include "image/warp_to_quad.h"

#include "image/image_limits.h"
#include "image/resize.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace r57::image {
namespace {

// trunc(d * i / n) for i = 0, 1, 2, ... without a division per step.
class Stepper {
public:
    Stepper(long long d, int n)
        : m_negative(d < 0), m_step(std::llabs(d) / n), m_rem(std::llabs(d) % n), m_n(n) {}
    long long value() const { return m_negative ? -m_q : m_q; }
    void next() {
        m_q += m_step;
        m_r += m_rem;
        if (m_r >= m_n) {
            ++m_q;
            m_r -= m_n;
        }
    }

private:
    bool m_negative;
    long long m_step, m_rem, m_n;
    long long m_q = 0, m_r = 0;
};

long long truncDiv(long long a, long long b) {
    return a / b;
} // C++ truncates toward zero

// Fills each unwritten pixel that has written pixels on both sides, left and
// right or above and below, with the colour of such a neighbour.
void fillIsolatedHoles(Raster &dst, const std::vector<std::uint8_t> &written) {
    const int w = dst.width();
    const int h = dst.height();
    const std::size_t ws = static_cast<std::size_t>(w);
    constexpr std::uint64_t kAllWritten = 0x0101010101010101ull;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t *m = written.data() + ws * static_cast<std::size_t>(y);
        const std::uint8_t *up = y > 0 ? m - ws : nullptr;
        const std::uint8_t *down = y + 1 < h ? m + ws : nullptr;
        std::uint8_t *row = dst.row(y);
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
                else if (up && down && up[x] && down[x])
                    from = row - dst.stride() + 3 * static_cast<std::size_t>(x);
                if (from)
                    std::memcpy(row + 3 * static_cast<std::size_t>(x), from, 3);
            }
            ++x;
        }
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
    Raster dst(DW, DH, {255, 255, 255});
    std::vector<std::uint8_t> written(static_cast<std::size_t>(DW) * static_cast<std::size_t>(DH));
    const std::size_t ws = static_cast<std::size_t>(DW);

    auto put = [&](long long x, long long y, const std::uint8_t *c) {
        if (x < 0 || y < 0 || x >= DW || y >= DH)
            return;
        const std::size_t i = ws * static_cast<std::size_t>(y) + static_cast<std::size_t>(x);
        std::memcpy(dst.data() + 3 * i, c, 3);
        written[i] = 1;
    };

    const int progressRows = H / 10 + 1;
    for (int j = 0; j < H; ++j) {
        const long long lx = p[0].x + truncDiv(static_cast<long long>(p[3].x - p[0].x) * j, H);
        const long long ly = p[0].y + truncDiv(static_cast<long long>(p[3].y - p[0].y) * j, H);
        const long long rx = p[1].x + truncDiv(static_cast<long long>(p[2].x - p[1].x) * j, H);
        const long long ry = p[1].y + truncDiv(static_cast<long long>(p[2].y - p[1].y) * j, H);
        Stepper sx(rx - lx, W), sy(ry - ly, W);
        const std::uint8_t *s = src.row(j);
        long long prevX = 0, prevY = 0;
        const std::uint8_t *prevColour = s;
        for (int i = 0; i < W; ++i, s += 3, sx.next(), sy.next()) {
            const long long x = lx + sx.value();
            const long long y = ly + sy.value();
            if (i > 0 && prevX + 1 < x) {
                put(prevX + 1, prevY, prevColour);
                put(prevX + 1, prevY + 1, prevColour);
            }
            put(x, y, s);
            put(x, y + 1, s);
            prevX = x;
            prevY = y;
            prevColour = s;
        }
        if (progress && (j + 1) % progressRows == 0)
            progress();
    }
    fillIsolatedHoles(dst, written);
    if (!scaled)
        return dst;
    std::vector<std::uint8_t>().swap(written);
    return resize(dst, static_cast<int>(unscaledW), static_cast<int>(unscaledH));
}

} // namespace r57::image
