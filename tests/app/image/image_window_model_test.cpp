// The image window's model: a capture opened, composed, squeezed and merged
// without a window.
#include "image/compose_layers.h"
#include "image/image_window_model.h"
#include "image_files.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace r57::image {
namespace {

std::filesystem::path writeBoard(const r57::testing::TempFolder &dir, const Raster &board,
                                 const char *name = "GBImage.png") {
    test::PngSpec spec;
    spec.width = board.width();
    spec.height = board.height();
    for (int y = 0; y < board.height(); ++y)
        spec.pixels.insert(spec.pixels.end(), board.row(y), board.row(y) + 3 * board.width());
    const auto path = dir.path() / name;
    test::writeBytes(path, test::encodePng(spec));
    return path;
}

Raster solid(int w, int h, Rgb c) {
    return Raster(w, h, c);
}

TEST(ImageWindowModel, OpensDetectsComposesAndMerges) {
    r57::testing::TempFolder dir;
    Raster board = r57::testing::makePaper(1200, 900);
    r57::testing::drawMarks(board, 100, 75, 1100, 775, 27, 4, 1, 15);
    for (int x = 500; x < 700; ++x)
        board.setPixel(x, 400, {10, 10, 10}); // a stroke inside the projection
    ImageWindowModel model;
    ASSERT_EQ(model.load(writeBoard(dir, board), {}), kLoadOk);
    model.whiten();
    EXPECT_EQ(model.baseImage()->pixel(50, 50), (Rgb{255, 255, 255}));
    ASSERT_EQ(model.detect(1, false), 0);
    EXPECT_FALSE(model.detectedCorners().allZero());
    ASSERT_TRUE(model.compose(solid(1024, 768, {0, 0, 200}), {1122, 841}, {}));

    Raster merged;
    ASSERT_EQ(model.merge(merged), kComposeOk);
    EXPECT_EQ(merged.width(), 1200);
    EXPECT_EQ(merged.height(), 900);
    EXPECT_EQ(merged.pixel(600, 300), (Rgb{0, 0, 200})) << "projection inside the area";
    EXPECT_EQ(merged.pixel(600, 400), (Rgb{10, 10, 10})) << "handwriting over it";
    EXPECT_EQ(merged.pixel(30, 30), (Rgb{255, 255, 255})) << "board outside it";
}

TEST(ImageWindowModel, AFailedLoadKeepsTheShownImage) {
    r57::testing::TempFolder dir;
    ImageWindowModel model;
    ASSERT_EQ(model.load(writeBoard(dir, solid(300, 200, {9, 9, 9})), {}), kLoadOk);
    const Raster *before = model.baseImage();
    test::writeBytes(dir.path() / "cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0});
    EXPECT_EQ(model.load(dir.path() / "missing.png", {}), kLoadFailed);
    EXPECT_LT(model.load(dir.path() / "cut.png", {}), 0);
    ASSERT_EQ(model.baseImage(), before);
    EXPECT_EQ(model.baseImage()->width(), 300);
    Raster merged;
    EXPECT_EQ(model.merge(merged), kComposeNothing) << "nothing composed yet";
}

TEST(ImageWindowModel, WideBoardSqueezesItsStripsAndRestoresThemExactly) {
    r57::testing::TempFolder dir;
    // Strip mode: 100 header rows, 1728 body rows, 50 footer rows.
    Raster whole = r57::testing::makePattern(400, 100 + 1728 + 50);
    ImageWindowModel model;
    model.setWideBoard(true);
    ASSERT_EQ(model.load(writeBoard(dir, whole), {true, 0, 50}), kLoadOk);
    model.whiten();
    ASSERT_TRUE(model.compose(solid(800, 600, {1, 2, 3}), {500, 400}, {}));
    const Raster header = model.composition().header;
    ASSERT_EQ(header.height(), 100);
    EXPECT_FALSE(model.AspectSqueezed());
    const double wideRatio = model.aspectRatio();

    ASSERT_TRUE(model.toggleAspect());
    EXPECT_TRUE(model.AspectSqueezed());
    EXPECT_DOUBLE_EQ(model.aspectRatio(), wideRatio / 0.75);
    const Raster &squeezed = model.composition().header;
    EXPECT_EQ(squeezed.width(), 400);
    // Column 0 of the squeezed strip comes from column 50 of the original.
    EXPECT_EQ(squeezed.pixel(0, 10), header.pixel(50, 10));

    ASSERT_TRUE(model.toggleAspect());
    EXPECT_EQ(model.composition().header.pixel(0, 10), header.pixel(0, 10));
    EXPECT_EQ(model.composition().header.pixel(399, 99), header.pixel(399, 99));

    model.setWideBoard(false);
    EXPECT_FALSE(model.toggleAspect()) << "no change for other boards";
}

} // namespace
} // namespace r57::image
