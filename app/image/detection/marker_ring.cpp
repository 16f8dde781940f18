/*
 * Paints a square key-coloured raster and colours pixels by their distance from its centre.
 */
#include "marker_ring.h"

#include <cmath>

namespace r57::image {

Rgb markerOutlineColour(Rgb markColour) {
    return markColour == Rgb{0, 0, 0} ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

Raster renderMarkerRing(int d, int k, Rgb markColour) {
    if (d <= 0) {
        return {};
    }
    Raster ring(d, d, MarkerKeyColour);
    const Rgb outline = markerOutlineColour(markColour);
    const double centre = d / 2.0;
    const double outer = d / 2.0;             // circle inscribed in (0, 0, d, d)
    const double inner = (d - 2.0 * k) / 2.0; // circle inscribed in (k, k, d-k, d-k)
    const double pen = 1.0;                   // one-pixel outline on both edges
    for (int y = 0; y < d; ++y) {
        for (int x = 0; x < d; ++x) {
            // Distances are measured from pixel centres, so a pixel belongs to a band only if its
            // centre lies in it.
            const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            if (r > outer) {
                continue;
            }
            // Example d = 51, k = 8: outer 25.5, inner 17.5. Centres with r in (24.5, 25.5] and
            // (16.5, 17.5] are outline, (17.5, 24.5] mark colour; r of 16.5 or less, or beyond
            // 25.5, keeps the key colour.
            const bool onOutline = r > outer - pen || (r <= inner && r > inner - pen);
            if (onOutline) {
                ring.setPixel(x, y, outline);
            } else if (r > inner) {
                ring.setPixel(x, y, markColour);
            }
        }
    }
    return ring;
}

} // namespace r57::image
