/*
 * Paints a synthetic board into a raster: paper-coloured background, a projected window of flat
 * rectangles with random word bars, forty random pen curves made of overlapping round dabs, and,
 * when noisy, per-pixel noise and edge shading. One mt19937 seeded by the caller drives every
 * random choice, so equal seed and size give equal images. fillRect and dab clip to the raster
 * before writing.
 */
#include "board_image.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace r57::bench {

namespace {

// Clamping before narrowing saturates instead of wrapping, so 260 becomes 255 and -3 becomes 0.
std::uint8_t clampByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// Fills the half-open rectangle [x0, x1) by [y0, y1); nothing is drawn when x1 <= x0 or y1 <= y0.
void fillRect(image::Raster &r, int x0, int y0, int x1, int y1, image::Rgb c) {
    for (int y = std::max(y0, 0); y < std::min(y1, r.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, r.width()); ++x) {
            r.setPixel(x, y, c);
        }
    }
}

// A round pen tip of radius `radius` blended over what is there.
void dab(image::Raster &r, double cx, double cy, double radius, image::Rgb ink) {
    // static_cast truncates toward zero, so the box is padded one pixel before and two after; cx
    // 10.3 with radius 2 scans x from 7 up to 13 exclusive.
    const int x0 = static_cast<int>(cx - radius - 1), x1 = static_cast<int>(cx + radius + 2);
    const int y0 = static_cast<int>(cy - radius - 1), y1 = static_cast<int>(cy + radius + 2);
    for (int y = std::max(y0, 0); y < std::min(y1, r.height()); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, r.width()); ++x) {
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            // Full coverage inside radius - 0.5, falling linearly to zero at radius + 0.5, which
            // antialiases the edge; radius 2 at distance 2.2 gives 0.3.
            const double cover = std::clamp(radius + 0.5 - d, 0.0, 1.0);
            if (cover <= 0) {
                continue;
            }
            const image::Rgb p = r.pixel(x, y);
            const auto mix = [cover](int a, int b) {
                // Blends toward the ink with rounding: paper 255, ink 25, cover 0.3 gives 255 - 69
                // + 0.5, stored as 186.
                return clampByte(static_cast<int>(a + (b - a) * cover + 0.5));
            };
            r.setPixel(x, y, {mix(p.r, ink.r), mix(p.g, ink.g), mix(p.b, ink.b)});
        }
    }
}

} // namespace

image::Raster makeBoardImage(int width, int height, unsigned seed, bool noisy) {
    image::Raster r(width, height, noisy ? image::Rgb{244, 244, 240} : image::Rgb{255, 255, 255});
    std::mt19937 random(seed);

    // Projected screenshot: a window with title bar, panels and text lines.
    const int px0 = width / 6, py0 = height / 8, px1 = width * 5 / 6, py1 = height * 5 / 8;
    fillRect(r, px0, py0, px1, py1, {236, 238, 244});
    fillRect(r, px0, py0, px1, py0 + height / 40, {52, 88, 160});
    fillRect(r, px0 + width / 40, py0 + height / 20, px0 + width / 4, py1 - height / 40,
             {214, 222, 236});
    // At width 2400 each word bar is 40 to 120 pixels wide.
    std::uniform_int_distribution<int> word(width / 60, width / 20);
    for (int y = py0 + height / 18; y + 10 < py1 - height / 40; y += height / 45) {
        for (int x = px0 + width / 3; x < px1 - width / 20;) {
            const int w = word(random);
            fillRect(r, x, y, std::min(x + w, px1 - width / 20), y + height / 140, {70, 70, 80});
            x += w + width / 120;
        }
    }

    // Pen strokes: smooth random curves.
    const image::Rgb inks[] = {{25, 25, 30}, {30, 50, 170}, {190, 35, 35}};
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int s = 0; s < 40; ++s) {
        double x = unit(random) * width, y = unit(random) * height;
        double heading = unit(random) * 6.283;
        const image::Rgb ink = inks[s % 3];
        const double radius = 1.5 + 1.5 * unit(random);
        const int steps = 200 + static_cast<int>(unit(random) * 600);
        for (int i = 0; i < steps; ++i) {
            // The heading drifts by at most 0.175 radians per 1.5-pixel step, keeping curves
            // smooth.
            heading += (unit(random) - 0.5) * 0.35;
            x += std::cos(heading) * 1.5;
            y += std::sin(heading) * 1.5;
            dab(r, x, y, radius, ink);
        }
    }

    // The clean board returns before any noise is drawn.
    if (!noisy) {
        return r;
    }
    // Sensor noise of about two levels (shared by the channels, plus a little
    // of each channel's own) and a slow shading toward the edges.
    std::normal_distribution<double> shared(0.0, 1.6);
    std::normal_distribution<double> own(0.0, 0.9);
    for (int y = 0; y < height; ++y) {
        const double dy = (y - height / 2.0) / height;
        std::uint8_t *p = r.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            const double dx = (x - width / 2.0) / width;
            // Darkening grows toward the edges: zero at the centre, -6 levels at a corner where dx
            // and dy are both 0.5.
            const int shade = static_cast<int>(-12.0 * (dx * dx + dy * dy));
            const double n = shared(random);
            for (int c = 0; c < 3; ++c) {
                // n is shared by all three channels; own adds a separate draw per channel.
                p[c] = clampByte(p[c] + shade + static_cast<int>(std::lround(n + own(random))));
            }
        }
    }
    return r;
}

} // namespace r57::bench
