#include "output_source.h"

#include "text/word_placement.h"

#include "image/composition/compose_layers.h"
#include "output/output_image.h"

#include <utility>

namespace r57::output {

std::optional<image::Raster> MergeLayers(const image::Composition &composition) {
    image::Raster merged;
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
    std::optional<image::Raster> merged = source.merge ? source.merge() : std::nullopt;
    if (!merged || merged->empty()) {
        result.status = OutputImageStatus::MergeFailed;
        return result;
    }
    const int mergedWidth = merged->width();
    const int mergedHeight = merged->height();
    result.image = PrepareOutputImage(std::move(*merged), source.loadedWidth, source.loadedHeight,
                                      source.modelVariant, source.aspectSqueezed);
    result.status = result.image.empty() ? OutputImageStatus::SizeFailed : OutputImageStatus::Ok;
    if (result.status == OutputImageStatus::Ok && !source.words.empty()) {
        result.words =
            text::scaleWords(source.words, static_cast<double>(result.image.width()) / mergedWidth,
                             static_cast<double>(result.image.height()) / mergedHeight);
    }
    return result;
}

} // namespace r57::output
