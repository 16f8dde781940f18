/*
 * Generates a synthetic whiteboard scan for a given seed: light paper noise, a projected slide
 * inside a keystoned quadrilateral, six handwriting strokes, and the four ring marks a marker
 * display would draw. A homography maps the monitor's unit square onto that quadrilateral, and its
 * inverse maps scan pixels back. Painting and the public geometry helpers (markGeometry,
 * monitorToScan, scanLayout) therefore agree on where each mark lands. The same spec and seed
 * always give the same image, since one noise generator is consumed in a fixed order.
 */
#include "scan_image.h"

#include "png_writer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace r57::boardsim {

namespace {

// Both sides of the scan and of the monitor must lie in these ranges. checkScanSpec enforces this
// before anything is allocated or divided by a monitor side.
constexpr int kMinScanSide = 64;
constexpr int kMaxScanSide = 12000;
constexpr int kMinMonitorSide = 160;
constexpr int kMaxMonitorSide = 16384;

// Projective map from the unit square (u, v) to a quadrilateral, as a 3x3
// matrix acting on (u, v, 1).
struct Homography {
    double m[3][3]{};

    // Dividing by the third homogeneous coordinate means any nonzero scaling of the whole matrix
    // yields the same point.
    PointF apply(double u, double v) const {
        const double w = m[2][0] * u + m[2][1] * v + m[2][2];
        return {(m[0][0] * u + m[0][1] * v + m[0][2]) / w,
                (m[1][0] * u + m[1][1] * v + m[1][2]) / w};
    }

    Homography inverse() const {
        Homography r;
        const auto &a = m;
        // Entry [i][j] is the cofactor of a[j][i], which makes r the transposed cofactor matrix of
        // a.
        r.m[0][0] = a[1][1] * a[2][2] - a[1][2] * a[2][1];
        r.m[0][1] = a[0][2] * a[2][1] - a[0][1] * a[2][2];
        r.m[0][2] = a[0][1] * a[1][2] - a[0][2] * a[1][1];
        r.m[1][0] = a[1][2] * a[2][0] - a[1][0] * a[2][2];
        r.m[1][1] = a[0][0] * a[2][2] - a[0][2] * a[2][0];
        r.m[1][2] = a[0][2] * a[1][0] - a[0][0] * a[1][2];
        r.m[2][0] = a[1][0] * a[2][1] - a[1][1] * a[2][0];
        r.m[2][1] = a[0][1] * a[2][0] - a[0][0] * a[2][1];
        r.m[2][2] = a[0][0] * a[1][1] - a[0][1] * a[1][0];
        return r; // the adjugate: a scalar multiple of the inverse is enough
    }
};

// Corners in the order (0,0), (1,0), (1,1), (0,1).
Homography squareToQuad(const std::array<PointF, 4> &q) {
    // When dx3 and dy3 are both zero the quad is a parallelogram, g and k vanish, and the map is
    // affine. With the default sizes the keystoned area has dx3 = 184.8 - 2215.2 + 2280 - 120 =
    // 129.6, so g is nonzero.
    Homography h;
    const double dx1 = q[1].x - q[2].x, dx2 = q[3].x - q[2].x;
    const double dy1 = q[1].y - q[2].y, dy2 = q[3].y - q[2].y;
    const double dx3 = q[0].x - q[1].x + q[2].x - q[3].x;
    const double dy3 = q[0].y - q[1].y + q[2].y - q[3].y;
    const double det = dx1 * dy2 - dx2 * dy1;
    const double g = (dx3 * dy2 - dx2 * dy3) / det;
    const double k = (dx1 * dy3 - dx3 * dy1) / det;
    // At u = v = 0 the map gives (m[0][2], m[1][2]) / 1 = q[0]. At u = 1, v = 0 it gives (q[1].x(1
    // + g), q[1].y(1 + g)) / (1 + g) = q[1].
    h.m[0][0] = q[1].x - q[0].x + g * q[1].x;
    h.m[0][1] = q[3].x - q[0].x + k * q[3].x;
    h.m[0][2] = q[0].x;
    h.m[1][0] = q[1].y - q[0].y + g * q[1].y;
    h.m[1][1] = q[3].y - q[0].y + k * q[3].y;
    h.m[1][2] = q[0].y;
    h.m[2][0] = g;
    h.m[2][1] = k;
    h.m[2][2] = 1;
    return h;
}

// The projected monitor as a projector set up for the board throws it: 90 %
// of the sheet's width or height (whichever the monitor's aspect reaches
// first), centred, with the top edge narrower by the keystone of a projector
// below the board. The keystone is large enough that the detection keeps
// the four corners apart rather than squaring them.
constexpr double kAreaFill = 0.9;
constexpr double kKeystone = 0.03;

// With a 2400x1800 sheet and a 1024x768 monitor: the area is 2160x1620 centred at (1200, 900). The
// top corners move in by 64.8, giving (184.8, 90), (2215.2, 90), (2280, 1710) and (120, 1710).
std::array<PointF, 4> projectedArea(const ScanSpec &s) {
    double areaWidth = kAreaFill * s.width;
    // Height follows the monitor's aspect; when that overflows the sheet, height is fitted
    // instead. For example, a 2400x1000 sheet first gets 2160x1620, then 900 high and 1200 wide.
    double areaHeight = areaWidth * s.monitorHeight / s.monitorWidth;
    if (areaHeight > kAreaFill * s.height) {
        areaHeight = kAreaFill * s.height;
        areaWidth = areaHeight * s.monitorWidth / s.monitorHeight;
    }
    const double cx = 0.5 * s.width;
    const double cy = 0.5 * s.height;
    const double keystone = kKeystone * areaWidth;
    return {{{cx - areaWidth / 2 + keystone, cy - areaHeight / 2},
             {cx + areaWidth / 2 - keystone, cy - areaHeight / 2},
             {cx + areaWidth / 2, cy + areaHeight / 2},
             {cx - areaWidth / 2, cy + areaHeight / 2}}};
}

class Noise {
public:
    // Xorshift with shifts 13, 17 and 5. A zero state would stay zero forever, so seed 0 is
    // replaced by a fixed nonzero state.
    explicit Noise(std::uint32_t seed) : m_state(seed == 0 ? 0x9E3779B9u : seed) {}
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // Uniform in [low, high).
    double uniform(double low, double high) { return low + (high - low) * (next() / 4294967296.0); }

private:
    std::uint32_t m_state;
};

class Canvas {
public:
    explicit Canvas(ScanImage &image) : m_image(image) {}

    // Pixels outside the image and alpha at or below zero are ignored, and alpha above 1 is
    // clamped.
    void blend(int x, int y, Rgb8 c, double alpha) {
        if (x < 0 || y < 0 || x >= m_image.width || y >= m_image.height || alpha <= 0) {
            return;
        }
        std::uint8_t *p =
            &m_image.rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_image.width) +
                          static_cast<std::size_t>(x)) *
                         3];
        const double a = std::min(alpha, 1.0);
        // A convex mix of two bytes stays within 0 to 255, so the cast never wraps.
        p[0] = static_cast<std::uint8_t>(std::lround(p[0] * (1 - a) + c.r * a));
        p[1] = static_cast<std::uint8_t>(std::lround(p[1] * (1 - a) + c.g * a));
        p[2] = static_cast<std::uint8_t>(std::lround(p[2] * (1 - a) + c.b * a));
    }

    void disc(double cx, double cy, double radius, Rgb8 c, double alpha) {
        // Covers the disc's bounding square. Coverage clamp(radius + 0.5 - d) is 1 for pixel
        // centres within radius - 0.5, 0 beyond radius + 0.5 and 0.5 exactly at radius, which
        // gives an antialiased edge.
        const int x0 = static_cast<int>(std::floor(cx - radius));
        const int x1 = static_cast<int>(std::ceil(cx + radius));
        const int y0 = static_cast<int>(std::floor(cy - radius));
        const int y1 = static_cast<int>(std::ceil(cy + radius));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                blend(x, y, c, alpha * std::clamp(radius + 0.5 - d, 0.0, 1.0));
            }
        }
    }

private:
    ScanImage &m_image;
};

void paintPaper(ScanImage &image, Noise &noise) {
    // Each pixel uses one random word. n % 9 gives a shared grain of -4 to 4, and three other bit
    // fields add -1 to 1 per channel. Red and green thus stay within 239 to 249 and blue within
    // 234 to 244.
    const std::size_t pixels = static_cast<std::size_t>(image.width) * image.height;
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint32_t n = noise.next();
        const int grain = static_cast<int>(n % 9) - 4;
        image.rgb[3 * i] =
            static_cast<std::uint8_t>(244 + grain + static_cast<int>((n >> 8) % 3) - 1);
        image.rgb[3 * i + 1] =
            static_cast<std::uint8_t>(244 + grain + static_cast<int>((n >> 12) % 3) - 1);
        image.rgb[3 * i + 2] =
            static_cast<std::uint8_t>(239 + grain + static_cast<int>((n >> 16) % 3) - 1);
    }
}

// The projected area's bounding box, for placing things inside it.
struct Box {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

Box boundingBox(const std::array<PointF, 4> &q) {
    // Seeded from q[0], so the loop needs no sentinel values.
    double minX = q[0].x, maxX = q[0].x, minY = q[0].y, maxY = q[0].y;
    for (const PointF &p : q) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

// What the projector shows under the marks, in monitor fractions: a light
// slide (a background gradient, a title bar and three panels). Every colour
// stays light enough that the board's whitening clears it and no mark
// colour class takes it for a mark; the composition lays the real
// screenshot over it.
struct Panel {
    double u0, v0, u1, v1;
    Rgb8 colour;
};

// slideColour returns the first panel containing the point; these four panels do not overlap.
constexpr std::array<Panel, 4> kPanels{{
    {0.08, 0.09, 0.92, 0.17, {250, 232, 204}},
    {0.08, 0.26, 0.46, 0.62, {214, 240, 216}},
    {0.54, 0.26, 0.92, 0.62, {208, 224, 250}},
    {0.08, 0.70, 0.92, 0.88, {248, 218, 228}},
}};

Rgb8 slideColour(double u, double v) {
    for (const Panel &p : kPanels) {
        if (u >= p.u0 && u < p.u1 && v >= p.v0 && v < p.v1) {
            return p.colour;
        }
    }
    // Outside the panels the background runs linearly with v from top to bottom; for example, v =
    // 0.5 gives (230, 236, 248).
    const auto mix = [v](int top, int bottom) {
        return static_cast<std::uint8_t>(std::lround(top + (bottom - top) * v));
    };
    return {mix(238, 222), mix(242, 230), mix(250, 246)};
}

// Projected light over paper: a quarter of the paper shows through.
void paintProjection(Canvas &canvas, const Homography &toMonitor, const Box &area) {
    // Walks the area's bounding box and keeps only pixels whose centres map inside the monitor's
    // unit square, which trims the box's keystoned corners.
    const int x0 = static_cast<int>(std::floor(area.left));
    const int x1 = static_cast<int>(std::ceil(area.left + area.width));
    const int y0 = static_cast<int>(std::floor(area.top));
    const int y1 = static_cast<int>(std::ceil(area.top + area.height));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const PointF m = toMonitor.apply(x + 0.5, y + 0.5);
            if (m.x >= 0 && m.x < 1 && m.y >= 0 && m.y < 1) {
                canvas.blend(x, y, slideColour(m.x, m.y), 0.75);
            }
        }
    }
}

// A line of "writing" inside the projected area, clear of the marks at its
// corners: a wavy baseline with loops, stamped with round nibs.
void paintStroke(Canvas &canvas, Noise &noise, const ScanSpec &s, const Box &area, Rgb8 ink) {
    // unit is 1 % of the shorter sheet side. On a 2400x1800 sheet that is 18 px, giving waves 18
    // to 45 px high and nibs of about 2.2 to 4 px radius.
    const double unit = std::min(s.width, s.height) / 100.0;
    const double x0 = area.left + noise.uniform(0.06, 0.5) * area.width;
    const double y0 = area.top + noise.uniform(0.15, 0.85) * area.height;
    const double length = noise.uniform(0.2, 0.4) * area.width;
    const double amplitude = noise.uniform(1.0, 2.5) * unit;
    const double loops = noise.uniform(6, 14);
    const double radius = std::max(1.0, noise.uniform(0.12, 0.22) * unit);
    // About four nib stamps per pixel of length keep the line solid. The default sheet's stroke
    // lengths of 432 to 864 px give from 1728 up to nearly 3456 steps.
    const int steps = static_cast<int>(length * 4);
    for (int i = 0; i <= steps; ++i) {
        const double t = static_cast<double>(i) / steps;
        const double phase = 2 * std::numbers::pi * loops * t;
        const double x = x0 + length * t + 0.8 * amplitude * std::cos(phase);
        // The slow sine, 5.3 loops per cycle, lets the baseline drift instead of staying level.
        const double y = y0 + amplitude * std::sin(phase) + 0.3 * amplitude * std::sin(phase / 5.3);
        canvas.disc(x, y, radius, ink, 0.9);
    }
}

// Draws one ring as the marker window does: a filled circle of the mark
// colour with a one-pixel pen outline, and an inner circle of the window's
// transparent colour with the same pen, all in monitor pixels and mapped
// onto the sheet. Each scan pixel is sampled 3 x 3 times.
void paintRing(Canvas &canvas, const ScanSpec &s, const Homography &toScan,
               const Homography &toMonitor, const MarkGeometry &g, int ring) {
    // The outline pen is black, or white when the marks themselves are black, so the outline
    // always differs from the fill.
    const Rgb8 pen = s.markColour == Rgb8{0, 0, 0} ? Rgb8{255, 255, 255} : Rgb8{0, 0, 0};
    const double d = g.size;
    const double ox = g.origin[static_cast<std::size_t>(ring)][0];
    const double oy = g.origin[static_cast<std::size_t>(ring)][1];
    double minX = 1e18, minY = 1e18, maxX = -1e18, maxY = -1e18;
    // Projects the corners of the ring's square of monitor pixels onto the sheet. Their bounding
    // box, widened by one pixel each way, is the area sampled below.
    for (const auto &[u, v] :
         {std::array<double, 2>{ox, oy}, {ox + d, oy}, {ox, oy + d}, {ox + d, oy + d}}) {
        const PointF p = toScan.apply(u / s.monitorWidth, v / s.monitorHeight);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // Radii are measured from the square's centre in monitor pixels. With size 27 and ring width
    // 4: outer is 13.5 and inner is 9.5. Samples with r above 13.5 or at most 8.5 are skipped
    // (outside, or the transparent hole). Those in 12.5 < r <= 13.5 or 8.5 < r <= 9.5 hit the pen,
    // and those in 9.5 < r <= 12.5 hit the colour.
    const double outer = d / 2;
    const double inner = outer - g.ringWidth;
    for (int y = static_cast<int>(minY) - 1; y <= static_cast<int>(maxY) + 1; ++y) {
        for (int x = static_cast<int>(minX) - 1; x <= static_cast<int>(maxX) + 1; ++x) {
            int penHits = 0;
            int colourHits = 0;
            for (int sy = 0; sy < 3; ++sy) {
                for (int sx = 0; sx < 3; ++sx) {
                    // Subsample centres sit at thirds of the pixel, mapped back to unit monitor
                    // coordinates and then scaled to monitor pixels.
                    const PointF m = toMonitor.apply(x + (sx + 0.5) / 3, y + (sy + 0.5) / 3);
                    const double r = std::hypot(m.x * s.monitorWidth - ox - outer,
                                                m.y * s.monitorHeight - oy - outer);
                    if (r > outer || r <= inner - 1) {
                        continue;
                    }
                    if (r > outer - 1 || r <= inner) {
                        ++penHits;
                    } else {
                        ++colourHits;
                    }
                }
            }
            // Projected light over paper: a tenth of the paper shows through.
            canvas.blend(x, y, s.markColour, 0.9 * colourHits / 9.0);
            // Colour is blended first and pen second, each weighted by its share of the nine
            // samples, so where both are present the pen lies on top.
            canvas.blend(x, y, pen, 0.9 * penHits / 9.0);
        }
    }
}

} // namespace

// Matches a full name or a single digit used as the table index, so "4" and "black" both give (0,
// 0, 0). Anything else, such as "5" or "Red", gives nullopt.
std::optional<Rgb8> markColourByName(std::string_view name) {
    static const std::array<std::pair<std::string_view, Rgb8>, 5> colours{{
        {"white", {255, 255, 255}},
        {"red", {255, 0, 0}},
        {"green", {0, 255, 0}},
        {"blue", {0, 0, 255}},
        {"black", {0, 0, 0}},
    }};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        if (name == colours[i].first ||
            (name.size() == 1 && name[0] == static_cast<char>('0' + i))) {
            return colours[i].second;
        }
    }
    return std::nullopt;
}

// An empty string means the spec is usable; otherwise the message of the first failing group is
// returned.
std::string checkScanSpec(const ScanSpec &spec) {
    if (spec.width < kMinScanSide || spec.height < kMinScanSide || spec.width > kMaxScanSide ||
        spec.height > kMaxScanSide) {
        return "scan size must be " + std::to_string(kMinScanSide) + " to " +
               std::to_string(kMaxScanSide) + " pixels on each side";
    }
    if (spec.monitorWidth < kMinMonitorSide || spec.monitorHeight < kMinMonitorSide ||
        spec.monitorWidth > kMaxMonitorSide || spec.monitorHeight > kMaxMonitorSide) {
        return "monitor size must be " + std::to_string(kMinMonitorSide) + " to " +
               std::to_string(kMaxMonitorSide) + " pixels on each side";
    }
    return {};
}

// For a 1024x768 monitor: size 27, ringWidth 4 and inset 16. The origins are (0, 16), (997, 16),
// (997, 725) and (0, 725).
MarkGeometry markGeometry(int monitorWidth, int monitorHeight) {
    MarkGeometry g;
    // Truncation toward zero, as the marker display computes them.
    g.size = static_cast<int>(monitorWidth * 0.03 * 0.9);
    g.ringWidth = static_cast<int>(monitorWidth * 0.005 * 0.9);
    g.inset = static_cast<int>(monitorHeight * 0.022);
    // Left marks start at x 0 and right marks touch the right edge; only the vertical inset keeps
    // them off the top and bottom. Origins run top-left, top-right, bottom-right, bottom-left, the
    // same order as the projected corners.
    const int right = monitorWidth - g.size;
    const int top = g.inset;
    const int bottom = monitorHeight - g.size - g.inset;
    g.origin = {{{0, top}, {right, top}, {right, bottom}, {0, bottom}}};
    return g;
}

// Monitor pixels are scaled to the unit square and then projected. With the default sizes, (0, 0)
// lands on (184.8, 90) and (1024, 768) on (2280, 1710).
PointF monitorToScan(const ScanSpec &spec, PointF monitorPoint) {
    return squareToQuad(projectedArea(spec))
        .apply(monitorPoint.x / spec.monitorWidth, monitorPoint.y / spec.monitorHeight);
}

ScanLayout scanLayout(const ScanSpec &spec) {
    ScanLayout layout;
    layout.monitorCorners = projectedArea(spec);
    const MarkGeometry g = markGeometry(spec.monitorWidth, spec.monitorHeight);
    for (std::size_t i = 0; i < 4; ++i) {
        // Centres use size / 2.0, so the first ring on a 1024x768 monitor is centred at (13.5,
        // 29.5) monitor pixels before projection.
        layout.markCentres[i] =
            monitorToScan(spec, {g.origin[i][0] + g.size / 2.0, g.origin[i][1] + g.size / 2.0});
    }
    return layout;
}

Rgb8 ScanImage::pixel(int x, int y) const {
    // No bounds check: x must lie in [0, width) and y in [0, height).
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

ScanImage generateScan(const ScanSpec &spec) {
    ScanImage image;
    // An invalid spec yields an image with no pixels, which generateScanPng turns into an empty
    // result.
    if (!checkScanSpec(spec).empty()) {
        return image;
    }
    image.width = spec.width;
    image.height = spec.height;
    image.rgb.resize(static_cast<std::size_t>(spec.width) * spec.height * 3);
    Noise noise(spec.seed);
    // Painting order is layering order: paper, projected slide, strokes, then rings on top. Paper
    // and strokes draw from the same noise stream, so reordering them changes every later value.
    paintPaper(image, noise);

    Canvas canvas(image);
    const std::array<PointF, 4> corners = projectedArea(spec);
    const Box area = boundingBox(corners);
    const Homography toScan = squareToQuad(corners);
    const Homography toMonitor = toScan.inverse();
    paintProjection(canvas, toMonitor, area);

    const std::array<Rgb8, 3> inks{{{25, 35, 110}, {30, 30, 34}, {150, 30, 30}}};
    for (int i = 0; i < 6; ++i) {
        // Six strokes cycle through the three inks, two strokes per ink.
        paintStroke(canvas, noise, spec, area, inks[static_cast<std::size_t>(i) % inks.size()]);
    }

    const MarkGeometry g = markGeometry(spec.monitorWidth, spec.monitorHeight);
    for (int ring = 0; ring < 4; ++ring) {
        paintRing(canvas, spec, toScan, toMonitor, g, ring);
    }
    return image;
}

std::vector<std::uint8_t> generateScanPng(const ScanSpec &spec) {
    const ScanImage image = generateScan(spec);
    // Empty for an invalid spec; encodePngRgb returns empty as well if encoding fails.
    if (image.rgb.empty()) {
        return {};
    }
    return encodePngRgb(image.width, image.height, image.rgb);
}

} // namespace r57::boardsim
