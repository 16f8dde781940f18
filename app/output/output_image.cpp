#include "output_image.h"

namespace r57::output {

image::Raster PrepareOutputImage(const image::Raster &, double, double, std::string_view, bool) {
    return {};
}

} // namespace r57::output
