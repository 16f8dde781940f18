#include "pdf_writer.h"

namespace r57::output {

namespace {
constexpr int kPageWidth = 842;
constexpr int kPageHeight = 595;
} // namespace

PdfPlacement pdfPlacement(int imageWidth, int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) {
        return {};
    }
    const long long scaleX = kPageWidth * 100LL / imageWidth;
    const long long scaleY = kPageHeight * 100LL / imageHeight;
    const long long scale = scaleX < scaleY ? scaleX : scaleY;
    PdfPlacement placement;
    placement.width = static_cast<int>(imageWidth * scale / 100);
    placement.height = static_cast<int>(imageHeight * scale / 100);
    placement.x = (kPageWidth - placement.width) / 2;
    placement.y = (kPageHeight - placement.height) / 2;
    return placement;
}

int WritePdfFile(const std::filesystem::path &, const image::Raster &, const PdfCallbacks &) {
    return kWriteFailed;
}

} // namespace r57::output
