/*
 * Turns a composition, or a caller's merge callback, into a merged raster and then into an
 * output-sized one, reporting which stage failed.
 */
#include "output_source.h"

#include "image/composition/compose_layers.h"
#include "output/output_image.h"

#include <utility>

namespace r57::output {

std::optional<image::Raster> MergeLayers(const image::Composition &composition) {
    image::Raster merged;
    // Any compose result other than these two gives nothing; kComposeNothing falls back to a copy
    // of a non-empty base.
    switch (image::ComposeLayers(composition, merged)) {
    case image::kComposeOk:
        return merged;
    case image::kComposeNothing:
        if (composition.base && !composition.base->empty()) {
            return *composition.base;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

OutputImage MakeOutputImage(const OutputSource &source) {
    OutputImage result;
    // A missing merge callback counts as a failed merge, as an empty result does.
    std::optional<image::Raster> merged = source.merge ? source.merge() : std::nullopt;
    if (!merged || merged->empty()) {
        result.status = OutputImageStatus::MergeFailed;
        return result;
    }
    // Recorded before the move below, after which `merged` may be empty.
    result.mergedWidth = merged->width();
    result.mergedHeight = merged->height();
    result.image = PrepareOutputImage(std::move(*merged), source.loadedWidth, source.loadedHeight,
                                      source.modelVariant, source.aspectSqueezed);
    result.status = result.image.empty() ? OutputImageStatus::SizeFailed : OutputImageStatus::Ok;
    return result;
}

} // namespace r57::output
