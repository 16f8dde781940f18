// The generated scan: ring geometry as the marker display draws it, and
// where the rings land on the sheet.
#include "png_writer.h"
#include "scan_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <png.h>

namespace {

using namespace r57::boardsim;

TEST(ScanImage, RingGeometryFollowsTheMonitor) {
    struct Case {
        int width, height, size, ringWidth, inset;
    };
    for (const Case c : {Case{1024, 768, 27, 4, 16}, Case{1920, 1080, 51, 8, 23}}) {
        const MarkGeometry g = markGeometry(c.width, c.height);
        EXPECT_EQ(g.size, c.size);
        EXPECT_EQ(g.ringWidth, c.ringWidth);
        EXPECT_EQ(g.inset, c.inset);
        EXPECT_EQ(g.origin[0], (std::array<int, 2>{0, c.inset}));
        EXPECT_EQ(g.origin[2], (std::array<int, 2>{c.width - c.size, c.height - c.size - c.inset}));
    }
}

int distance(Rgb8 a, Rgb8 b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(ScanImage, RingsLieOnTheSheetInTheMarkColour) {
    ScanSpec spec;
    spec.width = 1200;
    spec.height = 900;
    spec.monitorWidth = 1920;
    spec.monitorHeight = 1080;
    spec.markColour = *markColourByName("green");
    const ScanImage image = generateScan(spec);
    ASSERT_EQ(image.rgb.size(), 1200u * 900u * 3u);
    const ScanLayout layout = scanLayout(spec);
    const MarkGeometry g = markGeometry(spec.monitorWidth, spec.monitorHeight);
    const Rgb8 green{0, 255, 0};
    for (std::size_t i = 0; i < 4; ++i) {
        const PointF centre = layout.markCentres[i];
        ASSERT_GT(centre.x, 0);
        ASSERT_LT(centre.x, spec.width);
        // The middle of the ring (radius d/2 - k/2 in monitor pixels) is the
        // mark colour; the ring's hole shows the light projection.
        const double ringRadius = g.size / 2.0 - g.ringWidth / 2.0;
        const PointF onRing = monitorToScan(
            spec, {g.origin[i][0] + g.size / 2.0 + ringRadius, g.origin[i][1] + g.size / 2.0});
        EXPECT_LT(
            distance(image.pixel(static_cast<int>(onRing.x), static_cast<int>(onRing.y)), green),
            90)
            << "ring " << i;
        const Rgb8 hole = image.pixel(static_cast<int>(centre.x), static_cast<int>(centre.y));
        EXPECT_GT(hole.r, 220) << "ring " << i;
        EXPECT_GT(hole.b, 220) << "ring " << i;
    }
    // The projected slide shows on the paper, light enough for the board's
    // whitening to clear it and for no mark colour to take it for a mark.
    const PointF titleBar =
        monitorToScan(spec, {0.5 * spec.monitorWidth, 0.1 * spec.monitorHeight});
    const Rgb8 slide = image.pixel(static_cast<int>(titleBar.x), static_cast<int>(titleBar.y));
    EXPECT_LT(slide.b, 225);
    EXPECT_GT(std::min({slide.r, slide.g, slide.b}), 190);
    // The rings sit at the left and right edges of the projected area.
    EXPECT_LT(layout.markCentres[0].x, layout.markCentres[1].x);
    EXPECT_GT(layout.markCentres[3].y, layout.markCentres[0].y);
}

TEST(ScanImage, PngDecodesToTheGeneratedPixels) {
    ScanSpec spec;
    spec.width = 160;
    spec.height = 120;
    const ScanImage image = generateScan(spec);
    const std::vector<std::uint8_t> png = generateScanPng(spec);
    ASSERT_TRUE(hasPngSignature(png));

    png_image decoded{};
    decoded.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_memory(&decoded, png.data(), png.size()), 0);
    decoded.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(decoded));
    ASSERT_NE(png_image_finish_read(&decoded, nullptr, pixels.data(), 0, nullptr), 0);
    EXPECT_EQ(decoded.width, 160u);
    EXPECT_EQ(pixels, image.rgb);
    EXPECT_EQ(generateScanPng(spec), png); // deterministic
}

TEST(ScanImage, RejectsSizesItCannotDraw) {
    ScanSpec spec;
    spec.width = 10;
    EXPECT_FALSE(checkScanSpec(spec).empty());
    EXPECT_TRUE(generateScanPng(spec).empty());
    spec = ScanSpec{};
    spec.monitorWidth = 0;
    EXPECT_FALSE(checkScanSpec(spec).empty());
    EXPECT_FALSE(markColourByName("purple"));
    EXPECT_EQ(markColourByName("4"), (Rgb8{0, 0, 0}));
}

} // namespace
