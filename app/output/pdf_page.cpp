/*
 * Computes where one image sits on the A4 landscape page and which /DecodeParms its PNG-filtered
 * stream declares.
 */
#include "pdf_page.h"

namespace r57::output {

PdfPlacement pdfPlacement(int imageWidth, int imageHeight) {
    if (imageWidth <= 0 || imageHeight <= 0) {
        return {};
    }
    // The scale is a whole percent, truncated. For 3000 x 2000 pixels the scales are 28 and 29, so
    // 28 is used, giving an 840 x 560 placement at (1, 17).
    const long long scaleX = kPdfPageWidth * 100LL / imageWidth;
    const long long scaleY = kPdfPageHeight * 100LL / imageHeight;
    const long long scale = scaleX < scaleY ? scaleX : scaleY;
    PdfPlacement placement;
    placement.width = static_cast<int>(imageWidth * scale / 100);
    placement.height = static_cast<int>(imageHeight * scale / 100);
    placement.x = (kPdfPageWidth - placement.width) / 2;
    placement.y = (kPdfPageHeight - placement.height) / 2;
    return placement;
}

std::array<PdfNumberEntry, 4> pdfImageDecodeParms(int width) {
    return {{{"Predictor", 15}, {"Colors", 3}, {"BitsPerComponent", 8}, {"Columns", width}}};
}

} // namespace r57::output
