/*
 * Copies the base image and overlays the projection, then the handwriting keyed on white, then the
 * header and footer strips; each later layer lands on top.
 */
#include "image/composition/compose_layers.h"

#include "image/pixels/overlay.h"

#include <new>

namespace r57::image {

int ComposeLayers(const Composition &c, Raster &out) {
    // Projection and handwriting are laid only when both are there.
    const bool layered = !c.projection.empty() && c.handwriting && !c.handwriting->empty();
    if (!layered && c.header.empty() && c.footer.empty())
        return kComposeNothing;
    if (!c.base || c.base->empty())
        return kComposeFailed;
    try {
        Raster result = *c.base;
        if (layered) {
            overlay(result, c.projection, c.projectionPosition.x, c.projectionPosition.y);
            overlay(result, *c.handwriting, c.handwritingPosition.x, c.handwritingPosition.y,
                    Rgb{255, 255, 255});
        }
        if (!c.header.empty())
            overlay(result, c.header, 0, 0);
        // The footer is aligned to the base image's bottom edge.
        if (!c.footer.empty())
            overlay(result, c.footer, 0, result.height() - c.footer.height());
        // out is replaced only after every overlay has succeeded, so a bad_alloc leaves it as it
        // was.
        out = std::move(result);
        return kComposeOk;
    } catch (const std::bad_alloc &) {
        return kComposeFailed;
    }
}

} // namespace r57::image
