/*
 * Draws a marker ring into a square raster filled with the key colour, at an optional integer
 * scale. Each pixel is classed by the distance of its centre from the middle into an outer
 * outline, the mark band, an inner outline, or untouched key colour.
 */
#include "markerring.h"

#include <cmath>

namespace r57::image {

Rgb markerOutlineColour(Rgb markColour) {
    // The outline contrasts with the mark: white around black marks, black around any other
    // colour.
    return markColour == Rgb{0, 0, 0} ? Rgb{255, 255, 255} : Rgb{0, 0, 0};
}

Raster renderMarkerRing(int d, int k, Rgb markColour, int scale) {
    if (d <= 0) {
        return {};
    }
    if (scale < 1) {
        scale = 1;
    }
    const int size = d * scale;
    Raster ring(size, size, MarkerKeyColour);
    const Rgb outline = markerOutlineColour(markColour);
    const double centre = size / 2.0;
    const double outer = size / 2.0;                  // circle inscribed in (0, 0, d, d)
    const double inner = (d - 2.0 * k) * scale / 2.0; // circle inscribed in (k, k, d-k, d-k)
    const double pen = scale;                         // one-pixel pen at the unit scale
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const double r = std::hypot(x + 0.5 - centre, y + 0.5 - centre);
            if (r > outer) {
                continue;
            }
            // Example with d 20, k 4, scale 1: outer is 10 and inner is 6. Radii in (9, 10] get
            // the outline, (6, 9] the mark, (5, 6] the outline again, and anything nearer the
            // centre stays key colour.
            if (r > outer - pen) {
                ring.setPixel(x, y, outline);
            } else if (r > inner) {
                ring.setPixel(x, y, markColour);
            } else if (r > inner - pen) {
                ring.setPixel(x, y, outline);
            }
        }
    }
    return ring;
}

} // namespace r57::image
