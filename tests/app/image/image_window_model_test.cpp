// A scan composed by ComposeScan and the image window's model that takes
// it: composed, squeezed and merged without a window.
#include "image/composition/compose_layers.h"
#include "image/window_model/image_window_model.h"
#include "image_files.h"
#include "synthetic_raster.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

namespace r57::image {
namespace {

// Each raster row's 3 x width bytes are copied in order, so with PngSpec's default 8-bit RGB the
// PNG holds exactly the raster's pixels.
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
    // A dark horizontal stroke across row 400, checked later at (600, 400) to show that board
    // marks are drawn over the projection.
    for (int x = 500; x < 700; ++x)
        board.setPixel(x, 400, {10, 10, 10}); // a stroke inside the projection
    ComposeSettings settings;
    settings.markColour = 1;
    ComposedScan scan =
        ComposeScan(writeBoard(dir, board), {},
                    std::make_shared<const Raster>(solid(1024, 768, {0, 0, 200})), settings);
    ASSERT_EQ(scan.code, 0);
    // Marks of colour 1 are drawn, and settings.markColour asks for the same class, so detection
    // is expected to succeed with code 0.
    EXPECT_EQ(scan.settings.screen, (Size{1024, 768})) << "no screen given: the screenshot's";
    ImageWindowModel model;
    ASSERT_TRUE(model.take(std::move(scan)));
    EXPECT_FALSE(model.detectedCorners().allZero());
    EXPECT_EQ(model.screenshot().width(), 1024) << "kept for later warps";

    Raster merged;
    // The merged image has the board's 1200 x 900 size, not the 1024 x 768 screenshot's.
    ASSERT_EQ(model.merge(merged), kComposeOk);
    EXPECT_EQ(merged.width(), 1200);
    EXPECT_EQ(merged.height(), 900);
    EXPECT_EQ(merged.pixel(600, 300), (Rgb{0, 0, 200})) << "projection inside the area";
    EXPECT_EQ(merged.pixel(600, 400), (Rgb{10, 10, 10})) << "handwriting over it";
    EXPECT_EQ(merged.pixel(30, 30), (Rgb{255, 255, 255})) << "board outside it";
}

// Every result code of a scan, and a failed one leaves the image shown.
TEST(ImageWindowModel, AScanThatDidNotLoadKeepsTheShownImage) {
    r57::testing::TempFolder dir;
    ImageWindowModel model;
    // No screenshot: the whitened board alone.
    ComposedScan alone = ComposeScan(writeBoard(dir, solid(300, 200, {9, 9, 9})), {}, nullptr, {});
    EXPECT_EQ(alone.code, kOpenDetectFailed);
    EXPECT_TRUE(alone.withoutScreenshot);
    ASSERT_TRUE(model.take(std::move(alone)));
    const Raster *before = model.baseImage();
    ASSERT_NE(before, nullptr);

    // Three bad files: one that starts like a PNG and stops (kLoadError), one of text and one that
    // is empty (both kLoadNoImage), plus a missing file (kLoadFailed).
    test::writeBytes(dir.path() / "cut.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0});
    test::writeBytes(dir.path() / "text.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm'});
    test::writeBytes(dir.path() / "empty.png", {});
    const auto shot = std::make_shared<const Raster>(solid(64, 48, {1, 2, 3}));
    const struct {
        const char *file;
        int code;
    } cases[] = {{"missing.png", kLoadFailed},
                 {"text.png", kLoadNoImage},
                 {"empty.png", kLoadNoImage},
                 {"cut.png", kLoadError}};
    for (const auto &c : cases) {
        ComposedScan scan = ComposeScan(dir.path() / c.file, {}, shot, {});
        EXPECT_EQ(scan.code, c.code) << c.file;
        EXPECT_FALSE(scan.message.empty()) << c.file;
        // take returns false for every failed scan and leaves the shown image in place; the
        // pointer comparison below checks that it is the same object, not only one of the same
        // size.
        EXPECT_FALSE(model.take(std::move(scan))) << c.file;
    }
    ASSERT_EQ(model.baseImage(), before);
    EXPECT_EQ(model.baseImage()->width(), 300);
    Raster merged;
    // The only scan taken had no composition, so merge reports kComposeNothing rather than merging
    // the board alone.
    EXPECT_EQ(model.merge(merged), kComposeNothing) << "nothing composed yet";
}

TEST(ImageWindowModel, WideBoardSqueezesItsStripsAndRestoresThemExactly) {
    r57::testing::TempFolder dir;
    // Strip mode: 100 header rows, 1728 body rows, 50 footer rows.
    Raster whole = r57::testing::makePattern(400, 100 + 1728 + 50);
    ComposeSettings wide;
    wide.wideBoard = true;
    ImageWindowModel model;
    ASSERT_TRUE(
        model.take(ComposeScan(writeBoard(dir, whole), {true, 0, 50},
                               std::make_shared<const Raster>(solid(800, 600, {1, 2, 3})), wide)));
    const Raster header = model.composition().header;
    ASSERT_EQ(header.height(), 100);
    EXPECT_FALSE(model.AspectSqueezed());
    const double wideRatio = model.aspectRatio();

    // toggleAspect only changes anything when the composing settings had wideBoard set; the last
    // take, with default settings, returns false.
    ASSERT_TRUE(model.toggleAspect());
    EXPECT_TRUE(model.AspectSqueezed());
    // A squeezed board is three quarters as wide, so height over width grows by a factor of 1 /
    // 0.75.
    EXPECT_DOUBLE_EQ(model.aspectRatio(), wideRatio / 0.75);
    const Raster &squeezed = model.composition().header;
    EXPECT_EQ(squeezed.width(), 400);
    // Column 0 of the squeezed strip comes from column 50 of the original.
    EXPECT_EQ(squeezed.pixel(0, 10), header.pixel(50, 10));

    ASSERT_TRUE(model.toggleAspect());
    // Toggling back reproduces the original header's pixels, checked at the first and the last
    // corner.
    EXPECT_EQ(model.composition().header.pixel(0, 10), header.pixel(0, 10));
    EXPECT_EQ(model.composition().header.pixel(399, 99), header.pixel(399, 99));

    // The same file composed with default settings, so wideBoard is false for this scan.
    ASSERT_TRUE(
        model.take(ComposeScan(writeBoard(dir, whole), {true, 0, 50},
                               std::make_shared<const Raster>(solid(800, 600, {1, 2, 3})), {})));
    EXPECT_FALSE(model.toggleAspect()) << "no change for other boards";
}

} // namespace
} // namespace r57::image
