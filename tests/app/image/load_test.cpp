/*
 * Tests LoadBoardImage end to end. Each test writes bytes into a temporary folder, built with
 * encodePng, referenceJpeg or by hand, then loads the file and checks the returned code, the
 * message and the BoardImage fields. Together the tests cover: every PNG layout becoming the same
 * 8-bit RGB, transparency flattened onto white, format chosen from content, and the split between
 * kLoadFailed, kLoadNoImage and kLoadError. They also cover refusal of truncated, damaged and
 * oversized files, and the header, body and footer split in strip mode. gradient and crc32 supply
 * pixel data and valid chunk checksums for hand-made headers.
 */
#include "image/composition/load_board_image.h"
#include "image/composition/strip_split.h"

#include "image_files.h"
#include "reference_jpeg.h"
#include "temp_folder.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace r57::image {
namespace {

using test::encodePng;
using test::PngSpec;

// Loads with value-initialised options; message is optional and most callers leave it null.
int load(const std::filesystem::path &p, BoardImage &out, std::string *message = nullptr) {
    return LoadBoardImage(p, {}, out, message);
}

// A 4 x 2 image in each PNG layout; every case must load as the same colours.
TEST(LoadBoardImage, PngLayoutsBecome24Bit) {
    // Expected colours in row-major order: want[i] is pixel (i % 4, i / 4), the order the check
    // loop reads them back in.
    const Rgb want[8] = {{0, 0, 0},   {255, 255, 255}, {255, 0, 0},   {0, 255, 0},
                         {0, 0, 255}, {128, 128, 128}, {255, 255, 0}, {10, 20, 30}};
    std::vector<std::uint8_t> rgb, rgb16, rgba, pal, idx;
    for (const Rgb &c : want) {
        rgb.insert(rgb.end(), {c.r, c.g, c.b});
        for (std::uint8_t v : {c.r, c.g, c.b})
            rgb16.insert(rgb16.end(), {v, static_cast<std::uint8_t>(v ^ 0x5a)});
        // Alpha is 255 everywhere, so no blending can shift the colours.
        rgba.insert(rgba.end(), {c.r, c.g, c.b, 255});
        pal.insert(pal.end(), {c.r, c.g, c.b});
        // Index i per pixel into a palette whose entry i is want[i], so the palette case decodes
        // to the same eight colours.
        idx.push_back(static_cast<std::uint8_t>(idx.size()));
    }
    r57::testing::TempFolder dir;
    struct Case {
        const char *name;
        PngSpec spec;
    };
    // PngSpec is filled positionally: width, height, colour type, bit depth, interlace flag,
    // sample bytes, then palette and transparency entries, both empty unless a case needs them.
    const Case cases[] = {
        {"rgb", {4, 2, PNG_COLOR_TYPE_RGB, 8, false, rgb, {}, {}}},
        {"rgb interlaced", {4, 2, PNG_COLOR_TYPE_RGB, 8, true, rgb, {}, {}}},
        {"rgb 16-bit", {4, 2, PNG_COLOR_TYPE_RGB, 16, false, rgb16, {}, {}}},
        {"rgba opaque", {4, 2, PNG_COLOR_TYPE_RGBA, 8, true, rgba, {}, {}}},
        {"palette", {4, 2, PNG_COLOR_TYPE_PALETTE, 8, false, idx, pal, {}}},
    };
    for (const Case &c : cases) {
        const auto path = dir.path() / (std::string(c.name) + ".png");
        test::writeBytes(path, encodePng(c.spec));
        BoardImage b;
        // ASSERT stops at the first case that fails to load, since the pixel checks would
        // otherwise read an empty body.
        ASSERT_EQ(load(path, b), kLoadOk) << c.name;
        ASSERT_EQ(b.body.width(), 4);
        ASSERT_EQ(b.body.height(), 2);
        EXPECT_EQ(b.loadedWidth, 4);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(b.body.pixel(i % 4, i / 4), want[i]) << c.name << " pixel " << i;
    }
}

// Transparency is flattened onto white: RGBA red at alpha 128 gives (255, 127, 127), because green
// and blue take 255 * (255 - 128) / 255 = 127 from the white behind, and alpha 0 gives plain
// white.
TEST(LoadBoardImage, GreyAndAlphaPng) {
    r57::testing::TempFolder dir;
    struct Case {
        const char *name;
        PngSpec spec;
        Rgb first, second;
    };
    // In the 1-bit case 0x40 is 01000000: the first pixel reads bit 0 (black), the second bit 1
    // (white), and the rest pads the row. In 16-bit grey only the high byte 0x12 survives, and
    // grey-alpha pixel (0, 0) is fully transparent and loads as white.
    const Case cases[] = {
        {"grey",
         {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0, 200}, {}, {}},
         {0, 0, 0},
         {200, 200, 200}},
        {"grey 1-bit",
         {2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x40}, {}, {}},
         {0, 0, 0},
         {255, 255, 255}},
        {"grey 16-bit",
         {2, 1, PNG_COLOR_TYPE_GRAY, 16, false, {0x12, 0x34, 0xff, 0xff}, {}, {}},
         {0x12, 0x12, 0x12},
         {255, 255, 255}},
        {"grey alpha",
         {2, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {0, 0, 0, 255}, {}, {}},
         {255, 255, 255},
         {0, 0, 0}},
        {"rgba half",
         {2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {255, 0, 0, 128, 0, 0, 255, 0}, {}, {}},
         {255, 127, 127},
         {255, 255, 255}},
        {"palette with tRNS",
         {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1}, {0, 0, 0, 9, 9, 9}, {0}},
         {255, 255, 255},
         {9, 9, 9}},
    };
    for (const Case &c : cases) {
        // One file name for every case; each write replaces the previous file before it is loaded.
        const auto path = dir.path() / "grey.png";
        test::writeBytes(path, encodePng(c.spec));
        BoardImage b;
        ASSERT_EQ(load(path, b), kLoadOk) << c.name;
        EXPECT_EQ(b.body.pixel(0, 0), c.first) << c.name;
        EXPECT_EQ(b.body.pixel(1, 0), c.second) << c.name;
    }
}

// Builds w x h pixels of `components` samples each, sample c at (x, y) being (x * 8 + y * 4 + c *
// 60) & 255, e.g. (1, 2) channel 1 gives 76; a fourth channel is fixed at 255.
std::vector<std::uint8_t> gradient(int w, int h, int components) {
    std::vector<std::uint8_t> px;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                px.push_back(
                    static_cast<std::uint8_t>(c == 3 ? 255 : (x * 8 + y * 4 + c * 60) & 255));
    return px;
}

// Flat 16 x 16 JPEGs with one, three and four components. The check reads the centre pixel (8, 8)
// and allows 3 levels of lossy-coding error per channel.
TEST(LoadBoardImage, JpegGreyColourAndCmyk) {
    r57::testing::TempFolder dir;
    struct Case {
        int components;
        Rgb flat;
        Rgb want;
    };
    const Case cases[] = {{1, {90, 90, 90}, {90, 90, 90}},
                          {3, {200, 30, 40}, {200, 30, 40}},
                          {4, {0, 255, 255}, {0, 255, 255}}};
    for (const Case &c : cases) {
        std::vector<std::uint8_t> px;
        for (int i = 0; i < 16 * 16; ++i) {
            // Only the first `components` samples are copied, so the trailing 255 is used only in
            // the four-component case.
            const std::uint8_t v[4] = {c.flat.r, c.flat.g, c.flat.b, 255};
            px.insert(px.end(), v, v + c.components);
        }
        const auto path = dir.path() / "scan.jpg";
        test::writeBytes(path, r57::testing::referenceJpeg(16, 16, c.components, px));
        BoardImage b;
        ASSERT_EQ(load(path, b), kLoadOk) << c.components;
        const Rgb got = b.body.pixel(8, 8);
        EXPECT_NEAR(got.r, c.want.r, 3) << c.components;
        EXPECT_NEAR(got.g, c.want.g, 3);
        EXPECT_NEAR(got.b, c.want.b, 3);
    }
}

// Each file carries the other format's extension, and both must load, so the decoder is picked
// from the bytes. Pixel (2, 0) is the third RGB triplet, 7 8 9. The second load into the same b
// replaces its width with the JPEG's 8.
TEST(LoadBoardImage, FormatFollowsContentNotName) {
    r57::testing::TempFolder dir;
    const auto png =
        encodePng({3, 1, PNG_COLOR_TYPE_RGB, 8, false, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}, {}});
    test::writeBytes(dir.path() / "GBImage.jpg", png);
    test::writeBytes(dir.path() / "scan.png",
                     r57::testing::referenceJpeg(8, 8, 3, gradient(8, 8, 3)));
    BoardImage b;
    EXPECT_EQ(load(dir.path() / "GBImage.jpg", b), kLoadOk);
    EXPECT_EQ(b.body.pixel(2, 0), (Rgb{7, 8, 9}));
    EXPECT_EQ(load(dir.path() / "scan.png", b), kLoadOk);
    EXPECT_EQ(b.body.width(), 8);
}

// A path that cannot be read as a file (missing, or the folder itself) gives kLoadFailed. A
// readable file that is empty, text or GIF gives kLoadNoImage.
TEST(LoadBoardImage, MissingEmptyAndForeignFiles) {
    r57::testing::TempFolder dir;
    test::writeBytes(dir.path() / "empty.png", {});
    test::writeBytes(dir.path() / "text.png", {'h', 'e', 'l', 'l', 'o', '\n'});
    test::writeBytes(dir.path() / "gif.png", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0});
    struct Case {
        std::filesystem::path path;
        int code;
    };
    const Case cases[] = {{dir.path() / "missing.png", kLoadFailed},
                          {dir.path(), kLoadFailed},
                          {dir.path() / "empty.png", kLoadNoImage},
                          {dir.path() / "text.png", kLoadNoImage},
                          {dir.path() / "gif.png", kLoadNoImage}};
    for (const Case &c : cases) {
        BoardImage b;
        // A sentinel width that must still be 77 after the failed load.
        b.loadedWidth = 77;
        std::string message;
        EXPECT_EQ(load(c.path, b, &message), c.code) << c.path;
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(b.loadedWidth, 77) << "a failed load leaves the target alone";
    }
}

// Every prefix of a valid file, and files with one damaged byte, give a code
// and never crash (the sanitizer runs watch the codec adapters).
TEST(LoadBoardImage, TruncatedAndCorruptFilesAreRefused) {
    r57::testing::TempFolder dir;
    const auto png = encodePng({12, 9, PNG_COLOR_TYPE_RGB, 8, true, gradient(12, 9, 3), {}, {}});
    const auto jpeg = r57::testing::referenceJpeg(24, 16, 3, gradient(24, 16, 3));
    // No extension, so only the content can decide the format.
    const auto path = dir.path() / "scan";
    for (const auto *file : {&png, &jpeg}) {
        // n runs up to size - 1, so every strict prefix, the empty file included, is tried and
        // none may load.
        for (std::size_t n = 0; n < file->size(); ++n) {
            test::writeBytes(
                path, std::vector<std::uint8_t>(file->begin(),
                                                file->begin() + static_cast<std::ptrdiff_t>(n)));
            BoardImage b;
            std::string message;
            const int code = load(path, b, &message);
            ASSERT_NE(code, kLoadOk) << "prefix of " << n << " bytes";
            EXPECT_FALSE(message.empty());
        }
        // Flips every seventh byte from offset 8, past PNG's 8-byte signature, so the file stays
        // recognisable. Such damage may load or be refused as kLoadError, but must never come back
        // as kLoadNoImage or kLoadFailed.
        for (std::size_t at = 8; at < file->size(); at += 7) {
            auto damaged = *file;
            damaged[at] ^= 0xa5;
            test::writeBytes(path, damaged);
            BoardImage b;
            const int code = load(path, b);
            EXPECT_TRUE(code == kLoadOk || code == kLoadError) << "byte " << at;
        }
    }
}

// Bitwise reflected CRC-32 (polynomial 0xedb88320, inverted at start and end), the checksum a PNG
// chunk carries over its type and data.
std::uint32_t crc32(const std::uint8_t *p, std::size_t n) {
    std::uint32_t c = 0xffffffffu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1u)));
    }
    return ~c;
}

TEST(LoadBoardImage, HugeDeclaredSizeIsRefusedFromTheHeader) {
    r57::testing::TempFolder dir;
    // A PNG of a few bytes declaring 100000 x 100000.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,
                                     0,    13,  'I',  'H',  'D',  'R',  0,    1,    0x86, 0xa0,
                                     0,    1,   0x86, 0xa0, 8,    2,    0,    0,    0};
    // The CRC covers the 4 type bytes and 13 IHDR data bytes from offset 12, skipping the
    // signature and length field; it is appended most significant byte first.
    const std::uint32_t crc = crc32(png.data() + 12, 17);
    for (int s = 24; s >= 0; s -= 8)
        png.push_back(static_cast<std::uint8_t>(crc >> s));
    test::writeBytes(dir.path() / "huge.png", png);
    // A JPEG whose frame header is patched to 60000 x 60000.
    auto jpeg = r57::testing::referenceJpeg(8, 8, 3, gradient(8, 8, 3));
    // Finds the first SOF0 marker (0xff 0xc0); the i + 8 < size bound keeps the patched bytes in
    // range. Bytes i + 5..6 hold the height and i + 7..8 the width, both big-endian.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = jpeg[i + 7] = 0xea;
            jpeg[i + 6] = jpeg[i + 8] = 0x60;
            break;
        }
    test::writeBytes(dir.path() / "huge.jpg", jpeg);
    for (const char *name : {"huge.png", "huge.jpg"}) {
        BoardImage b;
        std::string message;
        EXPECT_EQ(load(dir.path() / name, b, &message), kLoadError) << name;
        EXPECT_NE(message.find("too large"), std::string::npos) << message;
    }
}

// A few bytes declaring an image within the limits cannot hold its rows: it
// is refused before a buffer of that size is made (a whole image of the same
// size still loads, see the layouts above).
TEST(LoadBoardImage, ShortFileDeclaringALargeImageIsRefusedUnread) {
    // At 16-bit grey with alpha a pixel takes 4 bytes, so the declared rows need about 135 MB,
    // against a file of a few dozen bytes.
    r57::testing::TempFolder dir;
    // 4100 x 8242, grey and alpha at 16 bits, with a few data bytes.
    std::vector<std::uint8_t> png = {0x89, 'P', 'N',  'G',  '\r', '\n', 0x1a, '\n', 0,    0,
                                     0,    13,  'I',  'H',  'D',  'R',  0,    0,    0x10, 0x04,
                                     0,    0,   0x20, 0x32, 16,   4,    0,    0,    0};
    const std::uint32_t crc = crc32(png.data() + 12, 17);
    for (int s = 24; s >= 0; s -= 8)
        png.push_back(static_cast<std::uint8_t>(crc >> s));
    // A 9-byte IDAT holding the zlib header 0x78 0x9c and seven filler bytes; the file ends where
    // its CRC would follow.
    png.insert(png.end(), {0, 0, 0, 9, 'I', 'D', 'A', 'T', 0x78, 0x9c, 1, 2, 3, 4, 5, 6, 7});
    test::writeBytes(dir.path() / "short.png", png);
    // A small JPEG whose frame header is patched to 4000 x 4000.
    auto jpeg = r57::testing::referenceJpeg(8, 8, 3, gradient(8, 8, 3));
    // The same SOF0 patch as above, here 0x0fa0 on each side, which at three components would need
    // 48 MB of pixels.
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i)
        if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
            jpeg[i + 5] = jpeg[i + 7] = 0x0f;
            jpeg[i + 6] = jpeg[i + 8] = 0xa0;
            break;
        }
    test::writeBytes(dir.path() / "short.jpg", jpeg);
    for (const char *name : {"short.png", "short.jpg"}) {
        BoardImage b;
        std::string message;
        EXPECT_EQ(load(dir.path() / name, b, &message), kLoadError) << name;
        EXPECT_NE(message.find("too short"), std::string::npos) << message;
    }
}

// With options {true, 5, 100}, the 172 red rows become the header and the footer is 100 rows. The
// body is cut to kBodyRows, and whole keeps all 2000 rows.
TEST(LoadBoardImage, StripModeSplitsHeaderBodyAndFooter) {
    r57::testing::TempFolder dir;
    // 3 x 2000: the header rows red, the body green, the footer blue.
    std::vector<std::uint8_t> px;
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 3; ++x) {
            const Rgb c = y < 172 ? Rgb{255, 0, 0} : y < 1900 ? Rgb{0, 255, 0} : Rgb{0, 0, 255};
            px.insert(px.end(), {c.r, c.g, c.b});
        }
    test::writeBytes(dir.path() / "strip.png",
                     encodePng({3, 2000, PNG_COLOR_TYPE_RGB, 8, false, px, {}, {}}));
    BoardImage b;
    ASSERT_EQ(LoadBoardImage(dir.path() / "strip.png", {true, 5, 100}, b), kLoadOk);
    EXPECT_TRUE(b.stripMode);
    EXPECT_EQ(b.headerHeight, 172);
    EXPECT_EQ(b.footerHeight, 100);
    EXPECT_EQ(b.loadedHeight, 2000);
    EXPECT_EQ(b.header.height(), 172);
    EXPECT_EQ(b.body.height(), kBodyRows);
    EXPECT_EQ(b.footer.height(), 100);
    EXPECT_EQ(b.whole.height(), 2000);
    // Row 171 is the last header row and still red; the body's first and last rows both fall
    // inside the green band.
    EXPECT_EQ(b.header.pixel(0, 171), (Rgb{255, 0, 0}));
    EXPECT_EQ(b.body.pixel(2, 0), (Rgb{0, 255, 0}));
    EXPECT_EQ(b.body.pixel(2, kBodyRows - 1), (Rgb{0, 255, 0}));
    EXPECT_EQ(b.footer.pixel(1, 0), (Rgb{0, 0, 255}));
    // Too short for the body and the footer: refused, not cut wrongly.
    std::string message;
    // b is reused after the successful load above. Both a 300-row footer and a footer of -1 must
    // give kLoadError.
    EXPECT_EQ(LoadBoardImage(dir.path() / "strip.png", {true, 0, 300}, b, &message), kLoadError);
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(LoadBoardImage(dir.path() / "strip.png", {true, 0, -1}, b), kLoadError);
}

} // namespace
} // namespace r57::image
