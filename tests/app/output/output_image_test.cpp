/*
 * Tests PrepareOutputImage, which builds the raster written to the file from the one on screen.
 * The output size follows the loaded width and height rather than the shown raster's size, and
 * fractions are cut off. Unusable sizes or an empty source give an empty raster. A raster passed
 * as an rvalue at its own size is handed back with the same pixel buffer.
 */
#include "output/output_image.h"

#include "decoders.h"
#include "synthetic_raster.h"

#include <limits>

#include <gtest/gtest.h>

namespace r57::output {
namespace {

struct SizeCase {
    const char *label;
    double loadedWidth;
    double loadedHeight;
    const char *variant;
    bool squeezed;
    int width;
    int height;
};

// A parameterised fixture: each SizeCase below runs FollowsTheLoadedImage once.
class OutputSize : public ::testing::TestWithParam<SizeCase> {};

// The window may show the image at any zoom; the file gets the loaded size.
TEST_P(OutputSize, FollowsTheLoadedImage) {
    const SizeCase &c = GetParam();
    const image::Raster shown = r57::testing::gradientPattern(317, 211);
    const image::Raster out =
        PrepareOutputImage(shown, c.loadedWidth, c.loadedHeight, c.variant, c.squeezed);
    EXPECT_EQ(out.width(), c.width);
    EXPECT_EQ(out.height(), c.height);
}

// Truncated shows that 1023.9 × 767.99 becomes 1023 × 767, not rounded. Only variant "W" with
// squeezed set changes the shape: 2401 × 1800 comes out 1800 × 1800. "W" without squeezing, "S",
// and lower-case "w" keep the loaded size. The last argument names each instance after its label.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSize,
    ::testing::Values(SizeCase{"Plain", 2400.0, 1800.0, "", false, 2400, 1800},
                      SizeCase{"Truncated", 1023.9, 767.99, "", false, 1023, 767},
                      SizeCase{"WideSqueezed", 2401.0, 1800.0, "W", true, 1800, 1800},
                      SizeCase{"WideNotSqueezed", 2400.0, 1800.0, "W", false, 2400, 1800},
                      SizeCase{"SqueezedOtherModel", 2400.0, 1800.0, "S", true, 2400, 1800},
                      SizeCase{"VariantIsCaseSensitive", 2400.0, 1800.0, "w", true, 2400, 1800},
                      SizeCase{"Shrink", 100.0, 50.0, "", false, 100, 50}),
    [](const auto &param) { return std::string(param.param.label); });

TEST(OutputSizeRefused, UnusableSizesGiveAnEmptyImage) {
    const image::Raster shown = r57::testing::gradientPattern(8, 8);
    // 0.99 is refused because it truncates to zero. NaN, infinity, negative sizes and 1e12 are
    // refused too, on either side.
    for (double side : {0.0, 0.99, -5.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e12}) {
        SCOPED_TRACE(side);
        EXPECT_TRUE(PrepareOutputImage(shown, side, 10.0, "", false).empty());
        EXPECT_TRUE(PrepareOutputImage(shown, 10.0, side, "", false).empty());
    }
    EXPECT_TRUE(PrepareOutputImage(image::Raster(), 10.0, 10.0, "", false).empty());
}

// A largest difference of 0 means every pixel is equal, so no resampling happens at the same size.
TEST(OutputSizeRefused, SameSizeKeepsThePixels) {
    const image::Raster shown = r57::testing::gradientPattern(40, 30);
    const image::Raster out = PrepareOutputImage(shown, 40.0, 30.0, "", false);
    EXPECT_EQ(test::compare(out, shown).largest, 0);
}

// A merged image handed over is kept as it is at its own size (no copy of
// the pixels), and scaled like any other otherwise.
TEST(OutputSizeRefused, HandedOverImageIsMovedAtItsOwnSize) {
    const image::Raster shown = r57::testing::gradientPattern(40, 30);
    image::Raster merged = shown;
    // The buffer address is taken before the move. If out shows the same address, the pixels were
    // moved, not copied.
    const std::uint8_t *pixels = merged.data();
    const image::Raster out = PrepareOutputImage(std::move(merged), 40.0, 30.0, "", false);
    EXPECT_EQ(out.data(), pixels);
    EXPECT_EQ(test::compare(out, shown).largest, 0);
    image::Raster other = shown;
    const image::Raster scaled = PrepareOutputImage(std::move(other), 20.0, 15.0, "", false);
    EXPECT_EQ(test::compare(scaled, PrepareOutputImage(shown, 20.0, 15.0, "", false)).largest, 0);
    // An rvalue at a size that truncates to zero is still refused.
    EXPECT_TRUE(PrepareOutputImage(image::Raster(shown), 0.5, 15.0, "", false).empty());
}

} // namespace
} // namespace r57::output
